/*
 * Turns standard input into whole lines: OnReadable adds what one read returns to a buffer, and
 * EmitLines cuts it at the line feeds and emits the pieces. End of input or a read error leads to
 * End, which sends out an unfinished last line before endOfInput.
 */
#include "tools/velinto-chat/CInputReader.h"

#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype kReadChunk = 4096;
// A line longer than this is sent in pieces of this size.
constexpr qsizetype kMaxLine = 64 * 1024;

} // namespace

CInputReader::CInputReader(QObject* pParent) : QObject(pParent) {}

void CInputReader::Start()
{
    // This fails when the descriptor is closed; End then runs from the event loop, after Start has
    // returned.
    if (::fcntl(STDIN_FILENO, F_GETFD) < 0) {
        QTimer::singleShot(0, this, &CInputReader::End);
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CInputReader::OnReadable);
}

void CInputReader::OnReadable()
{
    char chunk[kReadChunk];
    const ssize_t nRead = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (nRead < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (nRead <= 0) {
        End();
        return;
    }
    m_buffer.append(chunk, nRead);
    EmitLines();
}

void CInputReader::EmitLines()
{
    qsizetype nStart = 0;
    // Bounded by the buffer: each turn consumes one line.
    while (!m_bEnded && nStart < m_buffer.size()) {
        qsizetype nEnd = m_buffer.indexOf('\n', nStart);
        qsizetype nNext = nEnd + 1;
        if (nEnd < 0) {
            if (m_buffer.size() - nStart < kMaxLine)
                break;
            // With 65536 bytes waiting and no line feed, a piece goes out; nNext equals nEnd
            // because there is no line feed to skip.
            nEnd = nStart + kMaxLine;
            nNext = nEnd;
        }
        QByteArray line = m_buffer.mid(nStart, nEnd - nStart);
        if (line.endsWith('\r'))
            line.chop(1);
        nStart = nNext;
        emit lineRead(QString::fromUtf8(line));
    }
    m_buffer.remove(0, nStart);
}

void CInputReader::End()
{
    if (m_bEnded)
        return;
    if (m_pNotifier)
        m_pNotifier->setEnabled(false);
    if (!m_buffer.isEmpty()) {
        m_buffer.append('\n'); // a last line without its line end
        EmitLines();
    }
    // Set only after the last EmitLines, whose loop stops once it is true.
    m_bEnded = true;
    emit endOfInput();
}
