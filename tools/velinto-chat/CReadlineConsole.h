#pragma once

#include "tools/velinto-chat/CConsole.h"

#include <QSocketNotifier>

#include <memory>

// The console for a terminal: GNU readline in its callback mode on the event loop, for line
// editing, a history kept in a file and completion of commands and screen names. Lines printed
// while the user types appear above the input line, which is then drawn again as it was. One
// instance at a time (readline's state is the process's).
class CReadlineConsole : public CConsole
{
    Q_OBJECT

public:
    // strHistoryFile empty: history for this session only.
    CReadlineConsole(const QString& strPrompt, const QString& strHistoryFile,
                     QObject* pParent = nullptr);
    ~CReadlineConsole() override;

    void Start() override;
    void PrintLine(const QString& strLine) override;
    void PrintError(const QString& strLine) override;
    void SetNames(const QStringList& lstNames) override;
    void Resize() override;
    void Suspend() override;
    void Resume() override;
    void Stop() override;

    // $XDG_STATE_HOME/velinto-chat/history (~/.local/state when unset); empty without a home.
    static QString DefaultHistoryFile();
    // Lines the history keeps, in memory and in its file.
    static constexpr int kMaxHistory = 1000;

private:
    void OnReadable();
    void Print(std::FILE* pStream, const QString& strText);
    void AddHistory(const QString& strLine);
    QStringList Matches(const QString& strText, int nStart) const;

    static void OnLine(char* pszLine);
    static int OnSendKey(int nCount, int nKey);
    static char** OnComplete(const char* pszText, int nStart, int nEnd);
    static char* NextMatch(const char* pszText, int nState);

    QByteArray m_strPrompt;
    QString m_strHistoryFile;
    QStringList m_lstNames;
    QStringList m_lstMatches; // of the completion in progress
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bActive = false;
    // True inside readline's own handling of a finished line: the input line is off the
    // screen and the cursor at the start of an empty row, so output is written as it is.
    bool m_bLineHidden = false;
};
