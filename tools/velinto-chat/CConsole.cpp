/*
 * Gives consoles without a line editor empty defaults for the optional calls, and all of them one
 * flushing UTF-8 writer.
 */
#include "tools/velinto-chat/CConsole.h"

void CConsole::SetNames(const QStringList&) {}

void CConsole::Resize() {}

void CConsole::Suspend() {}

void CConsole::Resume() {}

void CConsole::Stop() {}

void WriteUtf8(std::FILE* pStream, const QString& strText)
{
    const QByteArray utf8 = strText.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), pStream);
    std::fflush(pStream);
}
