#include "tools/velinto-chat/CPlainConsole.h"

CPlainConsole::CPlainConsole(QObject* pParent) : CConsole(pParent)
{
    connect(&m_reader, &CInputReader::LineRead, this, &CConsole::LineRead);
    connect(&m_reader, &CInputReader::EndOfInput, this, &CConsole::EndOfInput);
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
