// Switching the window between English and French at run time, starting in the saved
// language, and what happens when the French module is missing.

#include "tests/shell-language/LanguageFixture.h"

#include "platform/CResourceModule.h"
#include "platform/LanguageModules.h"
#include "platform/ResourceIds.h"
#include "platform/TimeFormat.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CUpDownField.h"
#include "shell/COptionsDlg.h"
#include "shell/CParametersBar.h"
#include "shell/CServerControl.h"
#include "shell/CStatusPanes.h"
#include "tests/support/CTestClient.h"
#include "tests/support/FreePort.h"
#include "tests/support/ReadFile.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSemaphore>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>

#include <ctime>
#include <functional>

using Language = CLanguageTest;

namespace {

// Both ways the message can arrive are compared with this text: a real message box while the frame
// is being built, and an entry in m_vecErrors once the frame is up. It is English since the French
// strings are just what could not be loaded.
const QString kFrenchMissing =
    QStringLiteral("French library language not found.\nEnglish will be the default language.");

// The time as the given strftime pattern writes it in local time.
QByteArray LocalTime(std::time_t tTime, const char* pszPattern)
{
    // localtime_r fills a structure of the caller's, so a service thread that converts a time at
    // the same moment cannot change it halfway.
    std::tm local{};
    localtime_r(&tTime, &local);
    char szBuffer[64] = {};
    // strftime returns 0 when the result does not fit, which would give an empty array here. The
    // patterns used below need 19 characters, well within the 64.
    const std::size_t n = std::strftime(szBuffer, sizeof szBuffer, pszPattern, &local);
    return QByteArray(szBuffer, static_cast<qsizetype>(n));
}

// Writes over the file itself (same inode), as an in-place update or a failing disk does.
void OverwriteInPlace(const QString& strPath, const QByteArray& content)
{
    // ReadWrite creates the file when there is none, which the tests rely on after the real module
    // was moved aside. An existing file is cut to zero length instead of being replaced, so
    // whoever still has it open or mapped sees the change. The content has reached the file by the
    // time this returns, as the QFile closes at the end of the scope. The ASSERTs leave this
    // helper alone, so a caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(0));
    ASSERT_EQ(file.write(content), content.size());
}

} // namespace

// Walks one window through a table of switches and compares the whole set of texts after each. The
// stored value is 0 for French and 1 for English, so m_nStored also tells which of the two
// commands must carry the check mark.
TEST_F(Language, SwitchesToFrenchAndBack)
{
    OpenFrame();
    // The check marks and enabled states are brought up to date first, so the starting point is
    // known before any switch.
    RefreshStates();
    EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
    EXPECT_TRUE(Command(ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
    EXPECT_TRUE(Command(ID_LANGUAGE_FRENCH)->isEnabled());

    struct SStep
    {
        int m_nCommand;
        int m_nStored;
        QString m_strReady;
        // Holds the function, not its list, so the expected texts are built at the moment of the
        // comparison.
        std::function<QStringList()> m_fnExpected;
    };
    // The window starts in English, so the first row is a real switch. Each language is then
    // chosen a second time while current, and the last row goes back to French after its module
    // was left once, which needs a new load or a module that is still usable.
    const SStep arrSteps[] = {
        {ID_LANGUAGE_FRENCH, 0, QStringLiteral("Prêt"), FrenchWindowTexts},
        // French again while French is current rebuilds the same texts.
        {ID_LANGUAGE_FRENCH, 0, QStringLiteral("Prêt"), FrenchWindowTexts},
        {ID_LANGUAGE_ENGLISH, 1, QStringLiteral("Ready"), EnglishWindowTexts},
        {ID_LANGUAGE_ENGLISH, 1, QStringLiteral("Ready"), EnglishWindowTexts},
        {ID_LANGUAGE_FRENCH, 0, QStringLiteral("Prêt"), FrenchWindowTexts},
    };
    for (const SStep& step : arrSteps) {
        SCOPED_TRACE(step.m_nCommand);
        Command(step.m_nCommand)->trigger();
        // Read before RefreshStates: the ready text, the stored value and the French check mark
        // must be right as soon as the command returns, without waiting for a state update.
        EXPECT_EQ(Frame().statusBar()->currentMessage(), step.m_strReady);
        EXPECT_EQ(StoredLanguage(), step.m_nStored);
        EXPECT_EQ(Command(ID_LANGUAGE_FRENCH)->isChecked(), step.m_nStored == 0);
        RefreshStates();
        EXPECT_EQ(WindowTexts(Frame()), step.m_fnExpected());
        // Both marks are read again after the refresh, since an update that worked from an old
        // language would undo what the command had set.
        EXPECT_EQ(Command(ID_LANGUAGE_ENGLISH)->isChecked(), step.m_nStored == 1);
        EXPECT_EQ(Command(ID_LANGUAGE_FRENCH)->isChecked(), step.m_nStored == 0);
    }
    EXPECT_TRUE(m_vecErrors.empty());
}

// The setting is read while the frame is built, so every case writes it first and destroys its
// frame at the end. Stored 7, for example, opens an English window and is 1 when read back.
TEST_F(Language, StartsInTheSavedLanguage)
{
    struct SCase
    {
        int m_nStored;
        int m_nAfter; // "Settings"/"Language" once the frame is up
        std::function<QStringList()> m_fnExpected;
    };
    const SCase arrCases[] = {
        {0, 0, FrenchWindowTexts},
        {1, 1, EnglishWindowTexts},
        {7, 1, EnglishWindowTexts}, // any nonzero value is English, written back as 1
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_nStored);
        WriteLanguage(c.m_nStored);
        OpenFrame();
        RefreshStates();
        EXPECT_EQ(WindowTexts(Frame()), c.m_fnExpected());
        EXPECT_EQ(StoredLanguage(), c.m_nAfter);
        EXPECT_EQ(Command(ID_LANGUAGE_FRENCH)->isChecked(), c.m_nAfter == 0);
        EXPECT_EQ(Command(ID_LANGUAGE_ENGLISH)->isChecked(), c.m_nAfter == 1);
        EXPECT_TRUE(m_vecErrors.empty());
        DestroyFrame();
    }
}

// Two things are kept apart here: the module that is current in the process, which closing sets
// back to English, and the saved number, which closing must leave alone. After French, Current()
// is the default module while the setting is still 0.
TEST_F(Language, ClosingKeepsTheSavedChoiceAndReturnsToEnglish)
{
    for (int nCommand : {ID_LANGUAGE_FRENCH, ID_LANGUAGE_ENGLISH}) {
        SCOPED_TRACE(nCommand);
        // The command ids are not the stored values, so they are translated: English gives 1,
        // French 0.
        const int nExpected = nCommand == ID_LANGUAGE_ENGLISH ? 1 : 0;
        OpenFrame();
        Command(nCommand)->trigger();
        ASSERT_TRUE(Frame().close());
        // Addresses are compared, so this asks for the very same module object and not for one
        // with equal texts.
        EXPECT_EQ(&CResourceModule::Current(), &CResourceModule::Default());
        EXPECT_EQ(StoredLanguage(), nExpected);
        DestroyFrame();
        // A second frame proves that the saved number is also used: after the French pass it must
        // come up with French checked. The English pass then starts from that saved French and has
        // to overwrite it.
        OpenFrame();
        EXPECT_EQ(StoredLanguage(), nExpected);
        EXPECT_EQ(Command(ID_LANGUAGE_FRENCH)->isChecked(), nExpected == 0);
        DestroyFrame();
    }
}

TEST_F(Language, MessageBoxesUseFrenchTextsUnderTheEnglishCaption)
{
    OpenFrame(false);
    Command(ID_LANGUAGE_FRENCH)->trigger();
    auto* pEdit = Parameters()->PortField()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    // The text goes into the inner line edit, as typing would put it there, so that 80 is still in
    // the field when the command reads it. It lies below the 1500 the message gives as the lowest
    // port.
    pEdit->setText(QStringLiteral("80"));
    // Must exist before the command runs: a modal box holds up trigger() until it is closed, and
    // the catcher's timer closes it from within the box's own event loop.
    const CMessageBoxCatcher catcher;
    Command(ID_START_SERVER)->trigger();
    const std::vector<CMessageBoxCatcher::SBox> vecExpected = {
        {QStringLiteral("Velinto (Server)"),
         QStringLiteral(
             "Numéro de port invalide.\nNuméro de port est valide entre  1500 et 65000.")}};
    // Comparing the whole list also proves that there was one box and no second one. The caption
    // stays English although the text is French.
    EXPECT_EQ(catcher.Boxes(), vecExpected);
    EXPECT_FALSE(Frame().IsRunning());
}

// A row's time and text are fixed when the event is logged. Each log gets one row before, one
// during and one after French, and no switch may rewrite the rows already there.
TEST_F(Language, RowsKeepTheLanguageTheyWereLoggedIn)
{
    struct SCase
    {
        const char* m_pszLog;
        std::function<void(CMainFrame&, std::time_t, const QByteArray&)> m_fnAdd;
        std::function<CLogView&(CMainFrame&)> m_fnView;
    };
    // The two logs are filled through different frame methods, so each case brings its own way to
    // add a row and to find the view.
    const SCase arrCases[] = {
        {"server",
         [](CMainFrame& frame, std::time_t t, const QByteArray& s) {
             frame.ShowServerEvent(t, "Server", -1, s);
         },
         [](CMainFrame& frame) -> CLogView& { return *ServerLogView(frame); }},
        {"clients",
         [](CMainFrame& frame, std::time_t t, const QByteArray& s) {
             frame.ShowClientEvent(t, "ann", 3, s);
         },
         [](CMainFrame& frame) -> CLogView& { return *ClientsLogView(frame); }},
    };
    // The same second in both languages, so a cached English time cannot pass for French.
    const std::time_t tTime = 1700000000;
    // English puts the month first and French the year, so the two strings differ for the same
    // second. The assertion below makes sure of it, as equal strings would let a wrong language
    // pass.
    const QByteArray strEnglish = LocalTime(tTime, "%m/%d/%Y %H:%M:%S");
    const QByteArray strFrench = LocalTime(tTime, "%Y-%m-%d %H:%M:%S");
    ASSERT_NE(strEnglish, strFrench);
    OpenFrame();
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszLog);
        Command(ID_LANGUAGE_ENGLISH)->trigger();
        c.m_fnAdd(Frame(), tTime, "before");
        Command(ID_LANGUAGE_FRENCH)->trigger();
        c.m_fnAdd(Frame(), tTime, "during");
        Command(ID_LANGUAGE_ENGLISH)->trigger();
        c.m_fnAdd(Frame(), tTime, "after");
        CLogModel& model = c.m_fnView(Frame()).Model();
        // Rows are counted after the flush, so that events still waiting to be shown are included.
        model.Flush();
        ASSERT_EQ(model.rowCount(), 3);
        QList<QByteArray> lstRows;
        for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
            const SLogEntry entry = model.Entry(nRow);
            lstRows << entry.m_strTime + ' ' + entry.m_strText;
        }
        // The newest row comes first, so the order is the reverse of the calls: "after" at row 0,
        // "during" at row 1, "before" at row 2.
        EXPECT_EQ(lstRows, (QList<QByteArray>{strEnglish + " after", strFrench + " during",
                                              strEnglish + " before"}));
    }
}

// The service takes its strings from the current module for each message it writes, so a switch
// reaches the next client without a restart. The test follows this through the log, the greeting
// on the wire and the status panes.
TEST_F(Language, ChatServiceSpeaksTheCurrentLanguage)
{
    OpenFrame();
    Command(ID_LANGUAGE_FRENCH)->trigger();
    const quint16 nPort = FreePort();
    // 0 means no free port was found, and the rest of the test would have nothing to connect to.
    ASSERT_NE(nPort, 0);
    Parameters()->PortField()->setValue(nPort);
    Command(ID_START_SERVER)->trigger();
    ASSERT_TRUE(Frame().IsRunning());
    CLogModel& log = ServerLogView()->Model();
    log.Flush();
    ASSERT_GE(log.rowCount(), 1);
    EXPECT_EQ(log.Entry(0).m_strName, QByteArray("Serveur"));
    // Log and wire texts are single-byte Latin-1, where 0xE9 is the accented e. The window's texts
    // are QStrings and are compared with Unicode literals instead.
    EXPECT_EQ(log.Entry(0).m_strText,
              "Serveur d\xe9marr\xe9 et en attente sur le port " + QByteArray::number(nPort) + '!');

    CTestClient client(nPort);
    // Next() may come back without a message, so the value is checked before it is used.
    const std::optional<CComData> greeting = client.Next();
    ASSERT_TRUE(greeting.has_value());
    EXPECT_EQ(greeting->m_nType, COM_SIGNIN);
    EXPECT_EQ(greeting->m_strName, QByteArray("Serveur"));
    EXPECT_EQ(greeting->m_strText,
              QByteArray("Connect\xe9 au serveur. Votre enregistrement s.v.p ..."));
    RefreshStates();
    EXPECT_EQ(Panes()->StatePane()->text(), QStringLiteral("Démarré"));
    EXPECT_EQ(Panes()->ClientsPane()->text(), QStringLiteral("1 Clients"));

    Command(ID_LANGUAGE_ENGLISH)->trigger();
    // The first client stays connected to the end of the test, which is why the pane counts 2
    // further down.
    CTestClient second(nPort);
    const std::optional<CComData> english = second.Next();
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->m_strName, QByteArray("Server"));
    EXPECT_EQ(english->m_strText, QByteArray("Connected to server. Please Sign in now ..."));
    RefreshStates();
    EXPECT_EQ(Panes()->StatePane()->text(), QStringLiteral("Online"));
    EXPECT_EQ(Panes()->ClientsPane()->text(), QStringLiteral("2 Client's"));
}

// A service turn that is reading the French strings when the operator picks English finishes
// with them: the module is swapped between two turns and released only afterwards.
TEST_F(Language, ServiceTurnKeepsTheModuleItIsReading)
{
    // The test forces one order of events: the service turn takes its reference to the French
    // module, the operator switches, and then the turn reads through the reference. Were the
    // module freed at the switch, that read would go to a destroyed object.
    OpenFrame();
    Command(ID_LANGUAGE_FRENCH)->trigger();
    Command(ID_START_SERVER)->trigger();
    ASSERT_TRUE(Frame().IsRunning());

    QSemaphore semReading;
    QSemaphore semDone;
    QByteArray strRead;
    // The closure runs on the service thread and works on this function's locals by reference, so
    // the test waits for semDone before it looks at strRead.
    Frame().Server().Thread().Post([&](CChatService&) {
        const CResourceModule& module = CResourceModule::Current();
        semReading.release();
        QThread::msleep(300); // the operator switches meanwhile
        strRead = module.WireString(IDS_SERVER_NAME);
        semDone.release();
    });
    // Returns once the turn holds its reference. Without this wait the switch could come first,
    // and the turn would find English as the current module. The 5000 ms limit keeps a stuck
    // service from hanging the run.
    ASSERT_TRUE(semReading.tryAcquire(1, 5000));
    Command(ID_LANGUAGE_ENGLISH)->trigger();
    ASSERT_TRUE(semDone.tryAcquire(1, 5000));
    // The semaphore also orders the two threads: strRead was written before semDone was released.
    // The next line asks again from this thread and gets the English module.
    EXPECT_EQ(strRead, QByteArray("Serveur"));
    EXPECT_EQ(LoadWireString(IDS_SERVER_NAME), QByteArray("Server"));
}

void CLanguageTest::OpenFrameWithFrenchUnusable()
{
    // Written on each call, since the fallback saves 1: a second call in the same test would
    // otherwise start in English and show no message.
    WriteLanguage(0);
    {
        // The message comes while the frame is being built, before a test hook can be set.
        const CMessageBoxCatcher catcher;
        // The catcher covers the opening and the refresh, so a message repeated by the state
        // update would show up as a second box and fail the comparison.
        OpenFrame();
        RefreshStates();
        const std::vector<CMessageBoxCatcher::SBox> vecExpected = {
            {QStringLiteral("Velinto (Server)"), kFrenchMissing}};
        EXPECT_EQ(catcher.Boxes(), vecExpected);
    }
    // The fallback is saved as well: the setting goes from 0 to 1 during the start, so the next
    // start does not look for French.
    EXPECT_EQ(StoredLanguage(), 1);
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
    EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
}

// Runs the start twice with the module away. The first one reports the missing file and saves
// English, the second finds that choice saved and has nothing to report.
TEST_F(Language, MissingModuleAtStartUpFallsBackToEnglishOnce)
{
    const CFrenchModuleAway away;
    // Had the move failed, the good module would still be in place and the test would check the
    // wrong situation.
    ASSERT_TRUE(away.IsAway());
    OpenFrameWithFrenchUnusable();
    EXPECT_TRUE(Command(ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isEnabled());
    EXPECT_TRUE(m_vecErrors.empty());

    // The next start is English without a message.
    DestroyFrame();
    // A new catcher, made before the frame opens, so its list holds the boxes of the second start
    // alone.
    const CMessageBoxCatcher catcher;
    OpenFrame();
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
}

// A file that is there but cannot be used must end like a missing one: one message, and an English
// window with complete menus. The good module stays under its away path, and each case writes its
// own content to the path the program reads.
TEST_F(Language, DamagedModuleAtStartUpKeepsEnglishWithItsMenus)
{
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    const QByteArray whole = ReadFile(CFrenchModuleAway::AwayPath());
    ASSERT_FALSE(whole.isEmpty());
    struct SCase
    {
        const char* m_pszName;
        QByteArray m_content;
    };
    // The first three are truncated at different places, the shortest keeping 24 bytes. The last
    // is not truncated but lacks the menus and toolbars; taking it would leave a window without
    // commands, so loading must refuse it as a whole.
    const SCase arrCases[] = {
        {"cut to half", whole.left(whole.size() / 2)},
        {"one byte short", whole.left(whole.size() - 1)},
        {"cut after the header", whole.left(24)},
        {"strings only, no menus or toolbars", ReadFile(QStringLiteral(PARTIAL_FRENCH_FILE))},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_NO_FATAL_FAILURE(OverwriteInPlace(LanguageModules::FrenchModulePath(), c.m_content));
        // Asked directly first, so a failure shows whether the loader accepted the file or the
        // frame mishandled the refusal.
        EXPECT_EQ(LanguageModules::LoadFrench(), nullptr);
        OpenFrameWithFrenchUnusable();
        EXPECT_FALSE(Frame().menuBar()->actions().isEmpty());
        DestroyFrame();
    }
}

// Once French is current the window must not depend on the file any more. The file is rewritten in
// place, so a module that still read from it, or from a mapping of it, would hand out damaged
// texts.
TEST_F(Language, ModuleChangedInPlaceWhileFrenchIsCurrentKeepsTheWindow)
{
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    const QByteArray whole = ReadFile(CFrenchModuleAway::AwayPath());
    struct SCase
    {
        const char* m_pszName;
        QByteArray m_content;
    };
    QByteArray scrambled = whole;
    // Changes bytes 0, 7, 14 and so on, which includes the first byte of the signature. XOR with a
    // nonzero value always alters the byte, and the size stays the same.
    for (qsizetype i = 0; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    const SCase arrCases[] = {
        {"emptied", QByteArray()},
        {"replaced by another module", ReadFile(QStringLiteral(PARTIAL_FRENCH_FILE))},
        {"scrambled", scrambled},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        // QFile::copy does not overwrite, so the file the last case damaged has to go first. On
        // the first pass there is none and the result does not matter.
        QFile::remove(LanguageModules::FrenchModulePath());
        ASSERT_TRUE(
            QFile::copy(CFrenchModuleAway::AwayPath(), LanguageModules::FrenchModulePath()));
        OpenFrame();
        Command(ID_LANGUAGE_FRENCH)->trigger();
        ASSERT_TRUE(Command(ID_LANGUAGE_FRENCH)->isChecked());
        OverwriteInPlace(LanguageModules::FrenchModulePath(), c.m_content);
        // Everything the window builds later still comes from the module as it was loaded.
        {
            COptionsDlg dialog(Settings(), &Frame());
            EXPECT_FALSE(dialog.windowTitle().isEmpty());
        }
        // The signal is sent directly because a disabled action ignores trigger(), and the French
        // command may be disabled by now with the file damaged.
        emit Commands().commandTriggered(ID_LANGUAGE_FRENCH);
        RefreshStates();
        EXPECT_EQ(WindowTexts(Frame()), FrenchWindowTexts());
        Command(ID_LANGUAGE_ENGLISH)->trigger();
        EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
        DestroyFrame();
    }
}

// The command's enabled state follows the file while the window is open, in both directions.
// PumpUntil keeps the event loop running until the state has changed, as the update comes from
// there and not from a call in the test.
TEST_F(Language, FrenchCommandIsDisabledWhileTheModuleIsMissing)
{
    OpenFrame();
    RefreshStates();
    ASSERT_TRUE(Command(ID_LANGUAGE_FRENCH)->isEnabled());
    {
        const CFrenchModuleAway away;
        ASSERT_TRUE(away.IsAway());
        EXPECT_TRUE(PumpUntil([&] { return !Command(ID_LANGUAGE_FRENCH)->isEnabled(); }));
        // A disabled command does nothing.
        Command(ID_LANGUAGE_FRENCH)->trigger();
        EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
        EXPECT_TRUE(m_vecErrors.empty());
    }
    // The guard has put the module back at the end of the block, so the command must recover
    // without a restart and then work.
    EXPECT_TRUE(PumpUntil([&] { return Command(ID_LANGUAGE_FRENCH)->isEnabled(); }));
    Command(ID_LANGUAGE_FRENCH)->trigger();
    EXPECT_TRUE(Command(ID_LANGUAGE_FRENCH)->isChecked());
}

// Covers the gap between showing the menu and carrying out the command: the handler has to cope
// with a failed load itself and cannot rely on the action having been disabled.
TEST_F(Language, ModuleGoneBetweenMenuAndCommandKeepsEnglish)
{
    OpenFrame();
    RefreshStates();
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    // The command arrives as if the menu had been opened before the module went away.
    emit Commands().commandTriggered(ID_LANGUAGE_FRENCH);
    // With the frame up the message goes to the test's error list, so no box has to be answered.
    // The failed load leaves the stored 1 and the English mark as they were.
    EXPECT_EQ(m_vecErrors, std::vector<QString>{kFrenchMissing});
    EXPECT_EQ(StoredLanguage(), 1);
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
    RefreshStates();
    EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
    EXPECT_TRUE(Command(ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_FALSE(Command(ID_LANGUAGE_FRENCH)->isChecked());
}

// The counterpart of the previous test: the file is missing here too, but French is already
// loaded, so choosing it again needs no file and must not report an error.
TEST_F(Language, FrenchStaysWhenTheModuleGoesAwayWhileCurrent)
{
    OpenFrame();
    Command(ID_LANGUAGE_FRENCH)->trigger();
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    // The module in use stays loaded: choosing French again rebuilds the French texts.
    emit Commands().commandTriggered(ID_LANGUAGE_FRENCH);
    EXPECT_TRUE(m_vecErrors.empty());
    RefreshStates();
    EXPECT_EQ(WindowTexts(Frame()), FrenchWindowTexts());
    Command(ID_LANGUAGE_ENGLISH)->trigger();
    EXPECT_EQ(WindowTexts(Frame()), EnglishWindowTexts());
}

TEST(LanguageModule, FoundNextToTheProgram)
{
    EXPECT_EQ(LanguageModules::FrenchModulePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/VelintoFr.rcc"));
    EXPECT_TRUE(LanguageModules::IsFrenchAvailable());
    {
        // The caller owns the loaded module. It is released at the end of this block, before the
        // file is moved away.
        const std::unique_ptr<CResourceModule> pFrench = LanguageModules::LoadFrench();
        ASSERT_NE(pFrench, nullptr);
        EXPECT_EQ(pFrench->String(57344), QStringLiteral("Velinto (Serveur)"));
        // Loading does not make it current.
        EXPECT_EQ(&CResourceModule::Current(), &CResourceModule::Default());
    }
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    EXPECT_FALSE(LanguageModules::IsFrenchAvailable());
    EXPECT_EQ(LanguageModules::LoadFrench(), nullptr);
}

// Offering and loading are two checks of different depth. The probe looks at the signature, while
// loading needs the whole file, so the last case is offered and still gives no module.
TEST(LanguageModule, DamagedModuleIsNotOfferedNorLoaded)
{
    struct SCase
    {
        const char* m_pszName;
        QByteArray m_content;
        bool m_bOffered; // only the file's signature is probed
    };
    // The binary contents carry their length of 8, because a QByteArray made from the literal
    // alone would stop at the first zero byte. The "\x7f" stands in a literal of its own, since
    // the E after it would be read as another hex digit.
    const SCase arrCases[] = {
        {"empty", QByteArray(), false},
        {"text", QByteArray("not a resource file"), false},
        {"another program's file",
         QByteArray("\x7f"
                    "ELF\2\1\1\0",
                    8),
         false},
        {"cut short after the signature", QByteArray("qres\0\0\0\3", 8), true},
    };
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_NO_FATAL_FAILURE(OverwriteInPlace(LanguageModules::FrenchModulePath(), c.m_content));
        EXPECT_EQ(LanguageModules::IsFrenchAvailable(), c.m_bOffered);
        EXPECT_EQ(LanguageModules::LoadFrench(), nullptr);
    }
}

// The probe rereads the file only when its stamp moved; a rewrite that keeps the size and
// puts the modification time back must still be seen.
TEST(LanguageModule, RewrittenModuleIsProbedAgain)
{
    const CFrenchModuleAway away;
    ASSERT_TRUE(away.IsAway());
    const QString strPath = LanguageModules::FrenchModulePath();
    // Taken once and used for every write. All contents are 8 bytes long, so neither the size nor
    // the modification time tells one step from the next.
    const QDateTime tOld = QDateTime::currentDateTime().addSecs(-3600);
    const auto Write = [&](const QByteArray& content) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(content);
        ASSERT_TRUE(file.flush()); // the time is set after the last write
        ASSERT_TRUE(file.setFileTime(tOld, QFileDevice::FileModificationTime));
    };
    // The answer goes from true to false and back with one letter changed, so an answer kept from
    // the step before is caught in both directions. The repeated content must not upset it either.
    const struct
    {
        const char* m_pszName;
        QByteArray m_content;
        bool m_bOffered;
    } arrSteps[] = {
        {"resource", QByteArray("qres\0\0\0\3", 8), true},
        {"same again", QByteArray("qres\0\0\0\3", 8), true},
        {"same size, not a resource", QByteArray("qrez\0\0\0\3", 8), false},
        {"resource again", QByteArray("qres\0\0\0\3", 8), true},
    };
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(step.m_pszName);
        Write(step.m_content);
        // Twice: the first probe may keep what it read, the second may answer from it.
        EXPECT_EQ(LanguageModules::IsFrenchAvailable(), step.m_bOffered);
        EXPECT_EQ(LanguageModules::IsFrenchAvailable(), step.m_bOffered);
    }
    // An answer kept from the last probe must not outlive the file: it was true a moment ago and
    // has to be false now.
    QFile::remove(strPath);
    EXPECT_FALSE(LanguageModules::IsFrenchAvailable());
}

// Measures widths with each widget's own font, so the test holds for whichever font the platform
// supplies. French comes first and English second in the same window, so widths left over from the
// first language are measured again.
TEST_F(Language, ColumnsAndPanesShowTheirWholeTextInEitherLanguage)
{
    OpenFrame();
    const std::time_t tNow = std::time(nullptr);
    for (const int nCommand : {ID_LANGUAGE_FRENCH, ID_LANGUAGE_ENGLISH}) {
        SCOPED_TRACE(nCommand);
        Command(nCommand)->trigger();
        // A user signed in twelve days ago; counts larger than the sizing strings.
        ClientInfosView()->ShowUserDetails(QStringLiteral("192.168.100.200"),
                                           QStringLiteral("65000"), QStringLiteral("40030"),
                                           tNow - 12 * 86400);
        // The numbers are far longer than usual ones, and the last still fits a 32-bit int. The
        // panes have to grow with them and not stay at a fixed width.
        Panes()->Update(true, 40030, 2000000000);
        Panes()->UpdateClock();
        // Lets pending layout and resize events run, as the sizes read below would otherwise be
        // the old ones.
        QApplication::processEvents();

        const CReportView* arrViews[] = {ServerLogView(), ClientsLogView(), ClientInfosView(),
                                         ClientMessagesView()};
        for (const CReportView* pView : arrViews) {
            const QHeaderView* pHeader = pView->horizontalHeader();
            const QStringList lstTitles = pView->ColumnTitles();
            // The last column of each list takes what is left; the others fit their text.
            for (int c = 0; c + 1 < lstTitles.size(); ++c) {
                SCOPED_TRACE(lstTitles[c].toStdString());
                EXPECT_GE(pHeader->sectionSize(c),
                          pHeader->fontMetrics().horizontalAdvance(lstTitles[c]));
            }
        }
        const CClientInfosView& details = *ClientInfosView();
        for (int c = 0; c < CClientInfosModel::ColumnCount; ++c) {
            const QString strCell = details.Model().Cell(c);
            SCOPED_TRACE(strCell.toStdString());
            // The icon's width is added because it takes room from the cell's text. Here the last
            // column is checked too, unlike for the titles.
            EXPECT_GE(details.horizontalHeader()->sectionSize(c),
                      details.fontMetrics().horizontalAdvance(strCell) +
                          details.iconSize().width());
        }
        const QString strTime = QString::fromLatin1(TimeFormat::LogTime(tNow));
        // The casts give both list elements one type, without which the loop's braced list has no
        // type to deduce.
        for (const CReportView* pView : {static_cast<const CReportView*>(ServerLogView()),
                                         static_cast<const CReportView*>(ClientMessagesView())})
            EXPECT_GE(pView->horizontalHeader()->sectionSize(0),
                      pView->fontMetrics().horizontalAdvance(strTime) + pView->iconSize().width());

        CStatusPanes& panes = *Panes();
        for (const QLabel* pPane :
             {panes.StatePane(), panes.ClientsPane(), panes.ComPane(), panes.ClockPane()}) {
            SCOPED_TRACE(pPane->text().toStdString());
            // contentsRect leaves out the label's frame and margins, so this is the room the text
            // really has.
            EXPECT_GE(pPane->contentsRect().width(),
                      pPane->fontMetrics().horizontalAdvance(pPane->text()));
        }
    }
}
