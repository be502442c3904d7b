#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a terminal shows after a stream of output: enough of an xterm (printable characters
// with wrap at the right margin, CR, LF, BS, cursor moves, erase in line and display, insert
// and delete of characters) to read back the screen a line editor draws. Rows grow downwards
// without a limit; colours and modes are ignored.
class CTerminalScreen
{
public:
    explicit CTerminalScreen(int nColumns, int nColumn = 0);

    void Feed(const QByteArray& output);
    // The rows from the first to the last one written, each without its trailing blanks.
    QStringList Rows() const;

private:
    void Put(QChar ch);
    void Control(QChar chFinal, const QString& strParams);
    QString& Row();

    int m_nColumns;
    int m_nRow = 0;
    int m_nColumn;
    bool m_bPendingWrap = false;
    QStringList m_lstRows;
};
