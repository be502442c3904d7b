#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <ctime>

// How the headless server writes one log line for machines to read:
//   <ISO 8601 time with UTC offset> [server|clients] <name>: <text>[<TAB>[peer ADDR:PORT]]
// or, when standard output is the systemd journal, the journal's own time stamp and a syslog
// priority prefix instead of the time ("<6>[server] ..."). Names and texts arrive in
// Windows-1252; every control character (C0, DEL, C1) is shown as a blank, so a peer cannot
// forge lines or steer a terminal, and a line longer than kMaxLineBytes is cut with its full
// length noted. The peer field comes last, after a tab, and is never cut: since no control
// character from a peer survives, a tab in a line is always the server's own.
class CLogFormat
{
public:
    enum class EPriority
    {
        Error = 3,
        Warning = 4,
        Info = 6
    };

    static constexpr qsizetype kMaxLineBytes = 4096;

    explicit CLogFormat(bool bJournal = false) : m_bJournal(bJournal) {}

    // True when $JOURNAL_STREAM names the device and inode of this stream.
    static bool IsJournalStream(FILE* pStream);
    static QString IsoTime(std::time_t tTime);

    // One line in UTF-8, ending in "\n". strPeer is a CServerSocket::Endpoint ("127.0.0.1:50312",
    // "[::1]:50312"), or empty.
    QByteArray Line(std::time_t tTime, EPriority ePriority, const char* pszLog,
                    const QByteArray& strName, const QByteArray& strText,
                    const QString& strPeer = {}) const;
    // The same line added to the end of `out`.
    void AppendLine(QByteArray& out, std::time_t tTime, EPriority ePriority, const char* pszLog,
                    const QByteArray& strName, const QByteArray& strText,
                    const QString& strPeer = {}) const;

private:
    // Windows-1252 text as UTF-8, control characters blanked.
    static void AppendText(QByteArray& out, QByteArrayView text);
    const QByteArray& CachedIsoTime(std::time_t tTime) const;

    bool m_bJournal;
    mutable std::time_t m_tCachedTime = 0;
    mutable QByteArray m_strCachedTime;
};
