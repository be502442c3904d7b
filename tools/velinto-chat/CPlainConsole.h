#pragma once

#include "tools/velinto-chat/CConsole.h"
#include "tools/velinto-chat/CInputReader.h"

// Standard input read line by line as it comes, output written as it happens: for pipes,
// files and scripts.
class CPlainConsole : public CConsole
{
    Q_OBJECT

public:
    explicit CPlainConsole(QObject* pParent = nullptr);

    void Start() override;
    void PrintLine(const QString& strLine) override;
    void PrintError(const QString& strLine) override;

private:
    CInputReader m_reader;
};
