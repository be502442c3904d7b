#include "headless/CLogFormat.h"

#include "platform/CodePage.h"

#include <QtGlobal>

#include <sys/stat.h>

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The longest prefix of `utf8` within nBytes that does not split a character.
qsizetype CutPoint(const QByteArray& utf8, qsizetype nBytes)
{
    if (nBytes >= utf8.size())
        return utf8.size();
    qsizetype n = std::max<qsizetype>(nBytes, 0);
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

bool CLogFormat::IsJournalStream(FILE* pStream)
{
    const QByteArray strStream = qgetenv("JOURNAL_STREAM");
    const qsizetype nColon = strStream.indexOf(':');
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
    if (strTime.size() >= 5)
        strTime.insert(strTime.size() - 2, u':');
    return strTime;
}

QString CLogFormat::Endpoint(const QString& strAddress, int nPort)
{
    const QString strHost = strAddress.contains(u':') ? u'[' + strAddress + u']' : strAddress;
    return strHost + u':' + QString::number(nPort);
}

QByteArray CLogFormat::Line(std::time_t tTime, EPriority ePriority, const char* pszLog,
                            const QByteArray& strName, const QByteArray& strText,
                            const QString& strPeer) const
{
    QString strBody =
        CodePage::ToUnicode(strName) + QLatin1String(": ") + CodePage::ToUnicode(strText);
    for (QChar& c : strBody) {
        if (IsControl(c.unicode()))
            c = u' ';
    }
    const QByteArray strHead = m_bJournal ? '<' + QByteArray::number(static_cast<int>(ePriority)) +
                                                '>' + '[' + pszLog + "] "
                                          : IsoTime(tTime).toLatin1() + " [" + pszLog + "] ";
    const QByteArray strTail =
        strPeer.isEmpty() ? QByteArray() : "\t[peer " + strPeer.toLatin1() + ']';
    QByteArray body = strBody.toUtf8();
    const qsizetype nLength = strHead.size() + body.size() + strTail.size();
    if (nLength > kMaxLineBytes) {
        const QByteArray strNote = "... [line cut: " + QByteArray::number(nLength) + " bytes]";
        body.truncate(
            CutPoint(body, kMaxLineBytes - strHead.size() - strTail.size() - strNote.size()));
        body += strNote;
    }
    return strHead + body + strTail + '\n';
}
