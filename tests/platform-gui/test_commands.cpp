// The shared command actions: prompts, accelerators and the command signal.

#include "TestModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CCommandSet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>

namespace {

// Exercises the set of command actions against two resource modules: the program's default one and
// the test module. The first test covers the splitting of a command string, and the others create
// actions, load prompts or accelerators into them and read the result back from the QAction
// objects. Loading replaces what an earlier load left, so several tests load one module after the
// other and check that nothing of the first remains.
TEST(CommandSet, SplitsCommandStringsAtTheFirstLineBreak)
{
    struct SRow
    {
        const char* m_pszCommand;
        const char* m_pszStatus;
        const char* m_pszTip;
    };
    // Only the first line break splits, so later ones stay in the tip. Mnemonic marks are removed
    // from the tip alone: "E&xit" becomes "Exit" and "&&" becomes "&", while the status half keeps
    // "Save &this" as it is.
    const SRow rows[] = {
        {"Print the active document\nPrint", "Print the active document", "Print"},
        {"Quit Velinto (Server)\nE&xit", "Quit Velinto (Server)", "Exit"},
        {"Save &this\nSave && close", "Save &this", "Save & close"},
        {"Prompt only", "Prompt only", ""},
        {"\nTip only", "", "Tip only"},
        {"First\nSecond\nThird", "First", "Second\nThird"},
        {"Trailing ampersand\nEnd&", "Trailing ampersand", "End"},
        {"", "", ""},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszCommand);
        const CCommandSet::SPrompt prompt =
            CCommandSet::SplitPrompt(QString::fromUtf8(row.m_pszCommand));
        EXPECT_EQ(prompt.m_strStatus, QString::fromUtf8(row.m_pszStatus));
        EXPECT_EQ(prompt.m_strTip, QString::fromUtf8(row.m_pszTip));
    }
}

TEST(CommandSet, OneActionPerCommandCarryingItsId)
{
    CCommandSet commands;
    // Find() only looks up and gives null for an unknown command, whereas Action() creates the
    // action on first use and returns the same one afterwards.
    EXPECT_EQ(commands.Find(57607), nullptr);
    QAction* pPrint = commands.Action(57607);
    ASSERT_NE(pPrint, nullptr);
    EXPECT_EQ(commands.Action(57607), pPrint);
    EXPECT_EQ(commands.Find(57607), pPrint);
    EXPECT_EQ(CCommandSet::CommandId(pPrint), 57607);
    QAction* pSave = commands.Action(57604);
    // The order follows the command ids, not creation: 57604 was made second and comes first.
    EXPECT_EQ(commands.Actions(), (std::vector<QAction*>{pSave, pPrint}));

    // An action of somebody else carries no command, whatever its data says.
    QAction foreign;
    // The data is the id of a real command, so a lookup that trusted the data alone would return
    // 57607 here instead of 0.
    foreign.setData(57607);
    EXPECT_EQ(CCommandSet::CommandId(&foreign), 0);
    EXPECT_EQ(CCommandSet::CommandId(nullptr), 0);

    QSignalSpy spy(&commands, &CCommandSet::commandTriggered);
    pPrint->trigger();
    pSave->trigger();
    // Must be fatal, as the lines below index into the spy.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toInt(), 57607);
    EXPECT_EQ(spy[1][0].toInt(), 57604);
}

TEST(CommandSet, PromptsFollowTheModule)
{
    CCommandSet commands;
    QAction* pExit = commands.Action(57665);
    QAction* pPrompt = commands.Action(100);
    // The mark in the text lets the check below show that the fallback tooltip is "Cent", without
    // the '&'.
    pPrompt->setText(QStringLiteral("&Cent"));

    commands.LoadPrompts(CResourceModule::Default());
    EXPECT_EQ(pExit->statusTip(), QStringLiteral("Quit Velinto (Server)"));
    EXPECT_EQ(pExit->toolTip(), QStringLiteral("Exit"));

    commands.LoadPrompts(TestModule());
    EXPECT_EQ(pExit->statusTip(), QStringLiteral("Quitte le test"));
    EXPECT_EQ(pExit->toolTip(), QStringLiteral("Quitter"));
    // Without a tooltip half Qt shows the item's text.
    EXPECT_EQ(pPrompt->statusTip(), QStringLiteral("Only a prompt, no tooltip"));
    EXPECT_EQ(pPrompt->toolTip(), QStringLiteral("Cent"));

    // A command the module has no string for has no prompt, not the previous module's.
    QAction* pSave = commands.Action(57606);
    // The default module is loaded first to give this action a prompt; otherwise the empty result
    // after the second load would not show that anything was cleared.
    commands.LoadPrompts(CResourceModule::Default());
    EXPECT_EQ(pSave->statusTip(), QStringLiteral("Change the printer and printing options"));
    commands.LoadPrompts(TestModule());
    EXPECT_EQ(pSave->statusTip(), QString());
}

TEST(CommandSet, AcceleratorTableGivesShortcuts)
{
    CCommandSet commands;
    QAction* pPrint = commands.Action(57607);
    // The print action exists before the load and the undo action does not, so both ways of
    // receiving a key are covered.
    ASSERT_TRUE(commands.LoadAccelerators(CResourceModule::Default(), 128));
    EXPECT_EQ(pPrint->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_P)});

    // Commands that only have keys get actions, with their prompts.
    QAction* pUndo = commands.Find(57643);
    ASSERT_NE(pUndo, nullptr);
    // The order in the list matters, because Qt treats the first entry as the primary shortcut.
    EXPECT_EQ(pUndo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z),
                                                       QKeySequence(Qt::ALT | Qt::Key_Backspace)}));
    QAction* pNextPane = commands.Find(57680);
    ASSERT_NE(pNextPane, nullptr);
    EXPECT_EQ(pNextPane->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(pNextPane->statusTip(), QStringLiteral("Switch to the next window pane"));
    EXPECT_EQ(commands.Find(57681)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));

    // A missing or damaged table leaves no keys behind.
    struct SRow
    {
        const char* m_pszName;
        int m_nTable;
    };
    for (const SRow& row : {SRow{"missing", 128}, SRow{"unreadable key", 129}}) {
        SCOPED_TRACE(row.m_pszName);
        // Each row starts from a full set of keys, so that the failed load has something to
        // remove.
        ASSERT_TRUE(commands.LoadAccelerators(CResourceModule::Default(), 128));
        EXPECT_FALSE(commands.LoadAccelerators(TestModule(), row.m_nTable));
        // The failed load keeps the actions themselves and takes only their shortcuts.
        for (QAction* pAction : commands.Actions())
            EXPECT_TRUE(pAction->shortcuts().isEmpty()) << CCommandSet::CommandId(pAction);
    }
}

} // namespace
