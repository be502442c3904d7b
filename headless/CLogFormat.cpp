/*
 * Builds single log lines in UTF-8 from names and texts in the Windows code page. AppendLine
 * writes a prefix with either a time or a journal priority, lets AppendText convert and blank the
 * peer-supplied parts, then shortens the result if it is too long and adds the peer field. The
 * time text is cached in mutable members, so one object must not be used by several threads at
 * once.
 */
#include "headless/CLogFormat.h"

#include "platform/CodePage.h"

#include <QtGlobal>

#include <sys/stat.h>

namespace {

// Applied to characters after conversion, not to raw bytes: byte 0x80 is the euro sign in
// Windows-1252 and must survive, although U+0080 is a control character.
bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsPrintableAscii(char c)
{
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned.
    return c >= 0x20 && c < 0x7F;
}

// The longest prefix of `utf8` within nBytes that does not split a character.
qsizetype CutPoint(const QByteArray& utf8, qsizetype nBytes)
{
    if (nBytes >= utf8.size())
        return utf8.size();
    // A long prefix and tail can leave a negative budget, which then keeps nothing.
    qsizetype n = std::max<qsizetype>(nBytes, 0);
    // Byte n is the first one dropped. If it is a continuation byte (10xxxxxx), the cut moves back
    // to the character's lead byte: "aé" is 61 C3 A9, so a limit of 2 keeps only "a".
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

bool CLogFormat::IsJournalStream(FILE* pStream)
{
    const QByteArray strStream = qgetenv("JOURNAL_STREAM");
    const qsizetype nColon = strStream.indexOf(':');
    // Covers an unset variable (-1) and an empty device number (0).
    if (nColon <= 0)
        return false;
    bool bDevOk = false;
    bool bInodeOk = false;
    const qulonglong nDev = strStream.left(nColon).toULongLong(&bDevOk);
    const qulonglong nInode = strStream.mid(nColon + 1).toULongLong(&bInodeOk);
    struct stat st
    {
    };
    if (!bDevOk || !bInodeOk || ::fstat(::fileno(pStream), &st) != 0)
        return false;
    // The variable is inherited even when the stream was redirected to a file, so its presence
    // alone proves nothing.
    return st.st_dev == nDev && st.st_ino == nInode;
}

QString CLogFormat::IsoTime(std::time_t tTime)
{
    std::tm local{};
    ::localtime_r(&tTime, &local);
    char text[40] = {};
    // %z gives +hhmm; ISO 8601's extended form wants +hh:mm.
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    QString strTime = QString::fromLatin1(text, static_cast<qsizetype>(n));
    // strftime returns 0 when the text does not fit, which leaves nothing to insert into.
    // Otherwise "+0200" becomes "+02:00".
    if (strTime.size() >= 5)
        strTime.insert(strTime.size() - 2, u':');
    return strTime;
}

// The reference holds until a call with another second. The empty check matters for time 0, which
// equals the cache's initial value.
const QByteArray& CLogFormat::CachedIsoTime(std::time_t tTime) const
{
    // Lines come in bursts within one second: format each second once.
    if (tTime != m_tCachedTime || m_strCachedTime.isEmpty()) {
        m_tCachedTime = tTime;
        m_strCachedTime = IsoTime(tTime).toLatin1();
    }
    return m_strCachedTime;
}

void CLogFormat::AppendText(QByteArray& out, QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        // Printable ASCII, by far the most of any text, is copied as it is, a run at a time;
        // other runs go through the code page to UTF-8, control characters blanked.
        const qsizetype nStart = i;
        // The first byte decides the kind of run, so the inner loop takes at least one byte and
        // the outer loop ends.
        const bool bPlain = IsPrintableAscii(text[i]);
        while (i < text.size() && IsPrintableAscii(text[i]) == bPlain)
            ++i;
        const QByteArrayView run = text.sliced(nStart, i - nStart);
        if (bPlain) {
            out.append(run);
            continue;
        }
        QString strRun = CodePage::ToUnicode(run);
        for (QChar& c : strRun) {
            if (IsControl(c.unicode()))
                c = u' ';
        }
        out.append(strRun.toUtf8());
    }
}

void CLogFormat::AppendLine(QByteArray& out, std::time_t tTime, EPriority ePriority,
                            const char* pszLog, const QByteArray& strName,
                            const QByteArray& strText, const QString& strPeer) const
{
    // `out` may already hold earlier lines, so lengths are measured from here.
    const qsizetype nStart = out.size();
    if (m_bJournal) {
        out.append('<').append(QByteArray::number(static_cast<int>(ePriority))).append(">[");
    } else {
        out.append(CachedIsoTime(tTime)).append(" [");
    }
    out.append(pszLog).append("] ");
    const qsizetype nHead = out.size() - nStart;
    AppendText(out, strName);
    out.append(": ");
    AppendText(out, strText);
    const QByteArray strTail =
        strPeer.isEmpty() ? QByteArray() : "\t[peer " + strPeer.toLatin1() + ']';
    const qsizetype nLength = out.size() - nStart + strTail.size();
    // With a 12-byte prefix, no peer and 5000 bytes, the note takes 26 bytes, so 4096 - 12 - 26 =
    // 4058 bytes of name and text remain. The newline is not counted.
    if (nLength > kMaxLineBytes) {
        const QByteArray strNote = "... [line cut: " + QByteArray::number(nLength) + " bytes]";
        const QByteArray body = out.mid(nStart + nHead);
        out.truncate(nStart + nHead +
                     CutPoint(body, kMaxLineBytes - nHead - strTail.size() - strNote.size()));
        out.append(strNote);
    }
    out.append(strTail).append('\n');
}

QByteArray CLogFormat::Line(std::time_t tTime, EPriority ePriority, const char* pszLog,
                            const QByteArray& strName, const QByteArray& strText,
                            const QString& strPeer) const
{
    QByteArray line;
    AppendLine(line, tTime, ePriority, pszLog, strName, strText, strPeer);
    return line;
}
