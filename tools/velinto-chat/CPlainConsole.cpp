/*
 * Joins an input reader to the console interface: its two signals are passed on as the console's
 * own, and each output line goes straight to its stream.
 */
#include "tools/velinto-chat/CPlainConsole.h"

CPlainConsole::CPlainConsole(QObject* pParent) : CConsole(pParent)
{
    connect(&m_reader, &CInputReader::lineRead, this, &CConsole::lineRead);
    connect(&m_reader, &CInputReader::endOfInput, this, &CConsole::endOfInput);
}

void CPlainConsole::Start()
{
    m_reader.Start();
}

void CPlainConsole::PrintLine(const QString& strLine)
{
    WriteUtf8(stdout, strLine + u'\n');
}

void CPlainConsole::PrintError(const QString& strLine)
{
    WriteUtf8(stderr, QStringLiteral("velinto-chat: %1\n").arg(strLine));
}
