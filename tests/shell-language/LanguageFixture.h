#pragma once

#include "platform/CSettingsStore.h"
#include "shell/CMainFrame.h"
#include "tests/support/CFrameFixture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <ostream>
#include <vector>

class CLogView;

// Readable failure output for texts and lists of texts.
void PrintTo(const QString& str, std::ostream* pOut);

// Moves the French module next to the program (VelintoFr.rcc) aside for its lifetime and puts
// it back afterwards, also when the test fails.
class CFrenchModuleAway
{
public:
    CFrenchModuleAway();
    ~CFrenchModuleAway();
    CFrenchModuleAway(const CFrenchModuleAway&) = delete;
    CFrenchModuleAway& operator=(const CFrenchModuleAway&) = delete;

    bool IsAway() const { return m_bAway; }
    static QString AwayPath();
    static void RestoreLeftover();

private:
    bool m_bAway = false;
};

// Answers the message boxes the program opens on its own (a modal QMessageBox): each one's
// caption and text are kept, and it is closed with OK.
class CMessageBoxCatcher
{
public:
    struct SBox
    {
        QString m_strCaption;
        QString m_strText;
        bool operator==(const SBox&) const = default;
    };

    CMessageBoxCatcher();
    const std::vector<SBox>& Boxes() const { return m_vecBoxes; }

private:
    void Poll();

    QTimer m_timer;
    std::vector<SBox> m_vecBoxes;
};
void PrintTo(const CMessageBoxCatcher::SBox& box, std::ostream* pOut);

// The window's fixture for the language tests: the French module must be next to the test
// program, and whatever a test left current, the next one starts in English.
class CLanguageTest : public CFrameFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Settings"/"Language" before a frame exists.
    void WriteLanguage(int nLanguage);
    int StoredLanguage() { return m_pSettings->GetInt(Setting::Language); }
    // Opens the window with French saved and no usable French module: the missing-module
    // message comes once, the window is English, and French stays the saved choice.
    void OpenFrameWithFrenchUnusable();
};

// Every text of the window that a language switch rebuilds, one labelled line each: title,
// banner, each menu of the menu bar with its items, tab titles, log column titles, tray tip and
// menu, and the status panes.
QStringList WindowTexts(CMainFrame& frame);
QStringList EnglishWindowTexts();
QStringList FrenchWindowTexts();
// The column titles of a log view.
QStringList ColumnTitles(CLogView& view);

// Desktop entries as a desktop reads them.
// The key=value lines of an entry file (group header and comments left out).
QHash<QString, QString> ReadDesktopEntry(const QString& strPath);
// The program and arguments of an Exec value: string escapes undone first, then "%%", then
// the quoting of arguments.
QStringList DecodeExec(const QString& strValue);
