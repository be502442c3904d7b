/*
 * Replays terminal output on a grid of text rows, so that a test can compare what a person would
 * see instead of raw bytes. Feed splits the stream into printable characters for Put and escape
 * sequences for Control, and handles CR, LF and BS itself. All of them share the cursor and the
 * pending-wrap flag, and Row supplies the cursor's row at full width. Rows gives the result,
 * trimmed.
 */
#include "tests/integration/CTerminalScreen.h"

#include <algorithm>

CTerminalScreen::CTerminalScreen(int nColumns, int nColumn)
    : m_nColumns(nColumns), m_nColumn(nColumn), m_lstRows{QString()}
{
}

// Makes the cursor's row exist and pads it with blanks to the full width, so callers can index any
// column. The reference holds only until rows are added or removed.
QString& CTerminalScreen::Row()
{
    while (m_lstRows.size() <= m_nRow)
        m_lstRows.append(QString());
    QString& strRow = m_lstRows[m_nRow];
    if (strRow.size() < m_nColumns)
        strRow = strRow.leftJustified(m_nColumns, u' ');
    return strRow;
}

void CTerminalScreen::Feed(const QByteArray& output)
{
    // Each call is decoded by itself, so output must not be split inside a UTF-8 character or an
    // escape sequence.
    const QString str = QString::fromUtf8(output);
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar ch = str[i];
        if (ch == u'\x1b' && i + 1 < str.size() && str[i + 1] == u'[') {
            // CSI: parameters, then one final character.
            qsizetype j = i + 2;
            // For ESC [ 12 D, j stops at the D, and Control gets "D" with the parameters "12".
            while (j < str.size() && (str[j].isDigit() || str[j] == u';' || str[j] == u'?'))
                ++j;
            if (j < str.size())
                Control(str[j], str.mid(i + 2, j - i - 2));
            // The loop's own increment then steps past the final character.
            i = j;
        } else if (ch == u'\x1b') {
            ++i; // a two-character sequence: nothing on screen
        } else if (ch == u'\r') {
            m_nColumn = 0;
            m_bPendingWrap = false;
        } else if (ch == u'\n') {
            ++m_nRow;
            m_bPendingWrap = false;
        } else if (ch == u'\b') {
            m_nColumn = std::max(0, m_nColumn - 1);
            m_bPendingWrap = false;
        } else if (ch == u'\a') {
        } else {
            Put(ch);
        }
    }
}

void CTerminalScreen::Put(QChar ch)
{
    // A character in the last column leaves the cursor there, and only the next one wraps. With 80
    // columns, a CR after the 80th character therefore returns to the start of the same row.
    if (m_bPendingWrap) {
        m_nColumn = 0;
        ++m_nRow;
        m_bPendingWrap = false;
    }
    Row()[m_nColumn] = ch;
    if (m_nColumn + 1 < m_nColumns)
        ++m_nColumn;
    else
        m_bPendingWrap = true;
}

void CTerminalScreen::Control(QChar chFinal, const QString& strParams)
{
    if (strParams.startsWith(u'?'))
        return; // modes
    // Moves take a missing or zero count as 1, while K needs the 0 itself to tell its forms apart,
    // hence nRaw.
    const int n = std::max(1, strParams.section(u';', 0, 0).toInt());
    const int nRaw = strParams.section(u';', 0, 0).toInt();
    QString& strRow = Row();
    m_bPendingWrap = false;
    switch (chFinal.unicode()) {
    case 'A':
        m_nRow = std::max(0, m_nRow - n);
        break;
    case 'B':
        m_nRow += n;
        break;
    case 'C':
        m_nColumn = std::min(m_nColumns - 1, m_nColumn + n);
        break;
    case 'D':
        m_nColumn = std::max(0, m_nColumn - n);
        break;
    case 'G':
        // Columns are counted from 1 in the sequence and from 0 here: 5 means index 4.
        m_nColumn = std::min(m_nColumns - 1, n - 1);
        break;
    case 'K':
        if (nRaw == 0)
            strRow.replace(m_nColumn, m_nColumns - m_nColumn,
                           QString(m_nColumns - m_nColumn, u' '));
        else if (nRaw == 1)
            strRow.replace(0, m_nColumn + 1, QString(m_nColumn + 1, u' '));
        else
            strRow.fill(u' ');
        break;
    case 'J':
        strRow.replace(m_nColumn, m_nColumns - m_nColumn, QString(m_nColumns - m_nColumn, u' '));
        while (m_lstRows.size() > m_nRow + 1)
            m_lstRows.removeLast();
        break;
    case 'P':
        // With 5 columns, "abcde", the cursor at index 1 and n = 2, this leaves "ade" and two
        // blanks.
        strRow.remove(m_nColumn, n);
        strRow = strRow.leftJustified(m_nColumns, u' ');
        break;
    case '@':
        // The same row and n give "a", two blanks and "bc": what is pushed past the margin is
        // lost.
        strRow.insert(m_nColumn, QString(n, u' '));
        strRow.truncate(m_nColumns);
        break;
    default:
        break; // colours and the rest change nothing that is read back
    }
}

QStringList CTerminalScreen::Rows() const
{
    QStringList lstRows;
    for (const QString& strRow : m_lstRows) {
        QString str = strRow;
        while (str.endsWith(u' '))
            str.chop(1);
        lstRows.append(str);
    }
    while (!lstRows.isEmpty() && lstRows.last().isEmpty())
        lstRows.removeLast();
    return lstRows;
}
