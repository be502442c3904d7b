// The preferences dialog: its boxes show and save the "Options" settings at each click, and the
// two shortcut boxes create or delete the program's desktop entry at once, named after the
// current language's title.

#include "tests/shell-language/LanguageFixture.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/LanguageModules.h"
#include "shell/COptionsDlg.h"
#include "shell/CShortcutWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// An entry's file name is the program's title in the current language plus ".desktop". The tests
// compare whole folder listings with these two names, so a stray file fails them as well.
const QString kEnglishEntry = QStringLiteral("Velinto (Server).desktop");
const QString kFrenchEntry = QStringLiteral("Velinto (Serveur).desktop");

// A settings file and a home of its own: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into a
// temporary folder for the test and are put back afterwards.
class Preferences : public ::testing::Test
{
protected:
    // The old values are saved before the first qputenv, in the order of kVariables. Only the home
    // folder is created here: the data, config and desktop folders do not exist yet, so a test
    // that finds an entry there also shows that its folder was made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* pszName : kVariables)
            m_lstSaved << qgetenv(pszName);
        qputenv("HOME", Path(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", Path(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", Path(QStringLiteral("config")).toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("home"))));
        m_pSettings =
            std::make_unique<CSettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // The store is closed while its folder still exists, because QTemporaryDir deletes the folder
    // when the fixture itself is destroyed.
    void TearDown() override
    {
        m_pSettings.reset();
        for (int i = 0; i < 3; ++i) {
            // A null array means the variable was not set, which differs from set but empty.
            // Writing it back as empty would leave the next test with a variable that was not
            // there before.
            if (m_lstSaved[i].isNull())
                qunsetenv(kVariables[i]);
            else
                qputenv(kVariables[i], m_lstSaved[i]);
        }
        // A module loaded by a test dies with that test's body, so the current one must not go on
        // pointing to it, even when an assertion ended the test early.
        CResourceModule::SetCurrent(nullptr);
    }

    QString Path(const QString& strRelative) const { return m_dir.filePath(strRelative); }
    QString MenuFolder() const { return Path(QStringLiteral("data/applications")); }
    // The place used when no user-dirs.dirs names another desktop folder, which is the case in
    // every test but the one that writes that file.
    QString DesktopFolder() const { return Path(QStringLiteral("home/Desktop")); }
    QString FolderOf(int nBox) const
    {
        return nBox == COptionsDlg::IdMenuShortcut ? MenuFolder() : DesktopFolder();
    }
    QStringList Entries(const QString& strFolder) const
    {
        // A folder that does not exist gives an empty list, so "no entry" and "no folder" look
        // alike to the tests. Sorting by name makes lists of two entries comparable.
        return QDir(strFolder).entryList(QDir::Files, QDir::Name);
    }
    QStringList AllEntries() const { return Entries(MenuFolder()) + Entries(DesktopFolder()); }
    int Stored(const SSettingInt& key) const { return m_pSettings->GetInt(key); }

    // The position ties each name to its saved value in m_lstSaved, so both are walked with the
    // same index.
    static constexpr const char* kVariables[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    QTemporaryDir m_dir;
    QList<QByteArray> m_lstSaved;
    std::unique_ptr<CSettingsStore> m_pSettings;
};

// Ties a check box to the setting it shows and saves. A nonzero setting means checked for every
// box, the first one included.
struct SBoxCase
{
    int m_nBox;
    SSettingInt m_key;
};

// m_arrChecked in the next tests follows this order, so a row moved here has to be moved there
// too.
const SBoxCase kBoxes[] = {
    {COptionsDlg::IdNoSplash, Setting::ShowSplash},
    {COptionsDlg::IdTray, Setting::MinimizeToTray},
    {COptionsDlg::IdMenuShortcut, Setting::ShortcutMenu},
    {COptionsDlg::IdDesktopShortcut, Setting::ShortcutDesktop},
};

} // namespace

// Path building is tested without writing a file. In "a/../b" both slashes become dashes, which
// gives "a-..-b": one plain file name, where the dots no longer lead to a parent folder.
TEST_F(Preferences, ShortcutFoldersFollowTheUsersFolders)
{
    EXPECT_EQ(CShortcutWriter::FolderPath(CShortcutWriter::EFolder::ProgramMenu), MenuFolder());
    EXPECT_EQ(CShortcutWriter::FolderPath(CShortcutWriter::EFolder::Desktop), DesktopFolder());
    EXPECT_EQ(CShortcutWriter::LinkPath(CShortcutWriter::EFolder::Desktop,
                                        QStringLiteral("Velinto (Server)")),
              DesktopFolder() + u'/' + kEnglishEntry);
    // A title cannot reach another folder; no title, no entry.
    EXPECT_EQ(
        CShortcutWriter::LinkPath(CShortcutWriter::EFolder::ProgramMenu, QStringLiteral("a/../b")),
        MenuFolder() + QStringLiteral("/a-..-b.desktop"));
    EXPECT_TRUE(CShortcutWriter::LinkPath(CShortcutWriter::EFolder::Desktop, QString()).isEmpty());
}

TEST_F(Preferences, BoxesShowTheStoredValues)
{
    struct SCase
    {
        const char* m_pszName;
        std::vector<std::pair<SSettingInt, int>> m_vecStored;
        bool m_arrChecked[4]; // in the order of kBoxes
    };
    // A setting that is not listed falls back to its default, so the empty first case shows the
    // defaults: 0 for the first box and 1 for the other three. In the third case 2 and -1 both
    // read as checked.
    const SCase arrCases[] = {
        {"first run", {}, {false, true, true, true}},
        {"all turned around",
         {{Setting::ShowSplash, 1},
          {Setting::MinimizeToTray, 0},
          {Setting::ShortcutMenu, 0},
          {Setting::ShortcutDesktop, 0}},
         {true, false, false, false}},
        {"any nonzero number is on",
         {{Setting::ShowSplash, 2}, {Setting::ShortcutMenu, -1}},
         {true, true, true, true}},
        {"one box alone", {{Setting::ShortcutDesktop, 0}}, {false, true, true, false}},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        // The old store goes before its file is deleted, and the new one starts from no file, so
        // nothing stored by one case reaches the next.
        m_pSettings.reset();
        QFile::remove(Path(QStringLiteral("settings.ini")));
        m_pSettings = std::make_unique<CSettingsStore>(Path(QStringLiteral("settings.ini")));
        for (const auto& [key, nValue] : c.m_vecStored)
            m_pSettings->WriteInt(key, nValue);
        COptionsDlg dialog(*m_pSettings);
        for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
            SCOPED_TRACE(kBoxes[i].m_nBox);
            QCheckBox* pBox = dialog.Box(kBoxes[i].m_nBox);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->isChecked(), c.m_arrChecked[i]);
        }
        // Opening writes nothing and creates no shortcut, whatever the boxes show.
        EXPECT_TRUE(AllEntries().isEmpty());
        // The raw numbers must survive: 2 and -1 are shown as checked, but opening the dialog does
        // not turn them into 1.
        for (const auto& [key, nValue] : c.m_vecStored)
            EXPECT_EQ(Stored(key), nValue);
    }
}

TEST_F(Preferences, EachClickIsSavedAtOnce)
{
    COptionsDlg dialog(*m_pSettings);
    dialog.show();
    for (const SBoxCase& c : kBoxes) {
        SCOPED_TRACE(c.m_nBox);
        QCheckBox* pBox = dialog.Box(c.m_nBox);
        ASSERT_NE(pBox, nullptr);
        const int nBefore = c.m_key.m_nDefault;
        // Two clicks go away from the default and back. A default of 0 expects 1 and then 0, a
        // default of 1 expects 0 and then 1; the subtraction needs defaults that are 0 or 1.
        for (int nExpected : {1 - nBefore, nBefore}) {
            pBox->click();
            EXPECT_EQ(pBox->isChecked(), nExpected != 0);
            EXPECT_EQ(Stored(c.m_key), nExpected);
        }
        // A second dialog shows what the first saved.
        pBox->click();
        COptionsDlg second(*m_pSettings);
        EXPECT_EQ(second.Box(c.m_nBox)->isChecked(), pBox->isChecked());
        // The splash and tray boxes never write a shortcut; a shortcut box that ends cleared
        // leaves none.
        EXPECT_TRUE(AllEntries().isEmpty());
    }
}

// Follows the folder through five clicks. The box starts checked by default although no entry
// exists, so it goes to off, on, off, on and off, and the entry has to come and go with it.
TEST_F(Preferences, ShortcutBoxCreatesAndDeletesItsEntry)
{
    for (int nBox : {COptionsDlg::IdMenuShortcut, COptionsDlg::IdDesktopShortcut}) {
        SCOPED_TRACE(nBox);
        const QString strOther =
            FolderOf(nBox == COptionsDlg::IdMenuShortcut ? COptionsDlg::IdDesktopShortcut
                                                         : COptionsDlg::IdMenuShortcut);
        // Remembered before any click, to show afterwards that the box left the other box's folder
        // alone.
        const QStringList lstOtherBefore = Entries(strOther);
        COptionsDlg dialog(*m_pSettings);
        QCheckBox* pBox = dialog.Box(nBox);
        ASSERT_NE(pBox, nullptr);
        ASSERT_TRUE(pBox->isChecked());
        pBox->click(); // clear: nothing to delete yet
        EXPECT_TRUE(Entries(FolderOf(nBox)).isEmpty());
        pBox->click(); // check: created
        EXPECT_EQ(Entries(FolderOf(nBox)), QStringList{kEnglishEntry});
        pBox->click(); // check again over an existing entry: overwritten
        pBox->click();
        EXPECT_EQ(Entries(FolderOf(nBox)), QStringList{kEnglishEntry});
        const QFileInfo info(FolderOf(nBox) + u'/' + kEnglishEntry);
        // Many desktops start an entry from the desktop folder only when its file is executable.
        EXPECT_TRUE(info.permissions().testFlag(QFile::ExeOwner));
        EXPECT_EQ(Entries(strOther), lstOtherBefore); // only its own folder
        pBox->click();                                // clear: deleted
        EXPECT_TRUE(Entries(FolderOf(nBox)).isEmpty());
        EXPECT_EQ(Stored(nBox == COptionsDlg::IdMenuShortcut ? Setting::ShortcutMenu
                                                             : Setting::ShortcutDesktop),
                  0);
    }
}

TEST_F(Preferences, EntryStartsTheProgramWithItsDescriptionAndIcon)
{
    COptionsDlg dialog(*m_pSettings);
    QCheckBox* pBox = dialog.Box(COptionsDlg::IdDesktopShortcut);
    ASSERT_NE(pBox, nullptr);
    // The box starts checked, and opening the dialog creates nothing. The first click clears it
    // and the second checks it again, which is what writes the entry; the tests below use the same
    // pair of clicks.
    pBox->click();
    pBox->click();
    const QHash<QString, QString> entry = ReadDesktopEntry(DesktopFolder() + u'/' + kEnglishEntry);
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Velinto (Server)"));
    EXPECT_EQ(entry.value(QStringLiteral("Comment")),
              QStringLiteral("Connect to internet and velinto!"));
    // The value is decoded before it is compared, since a program path with a space or a percent
    // sign is stored quoted or escaped.
    EXPECT_EQ(DecodeExec(entry.value(QStringLiteral("Exec"))),
              QStringList{QApplication::applicationFilePath()});
    const QString strIcon = entry.value(QStringLiteral("Icon"));
    EXPECT_TRUE(QFileInfo(strIcon).isAbsolute()) << strIcon.toStdString();
    EXPECT_TRUE(strIcon.startsWith(Path(QStringLiteral("data")) + u'/')) << strIcon.toStdString();
    QFile icon(strIcon);
    // Another process cannot read a Qt resource inside this program, so the icon has to be a real
    // file under the data folder with the same bytes as the resource.
    QFile resource(QStringLiteral(":/module/en/icons/128-large.svg"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), resource.readAll());
}

TEST_F(Preferences, ShortcutIsNamedAfterTheCurrentLanguage)
{
    const std::unique_ptr<CResourceModule> pFrench = LanguageModules::LoadFrench();
    ASSERT_NE(pFrench, nullptr);
    // Only the pointer is handed over: pFrench still owns the module and has to outlive its time
    // as the current one. The dialog is built after this line because it takes its texts when it
    // is created.
    CResourceModule::SetCurrent(pFrench.get());
    {
        COptionsDlg dialog(*m_pSettings);
        QCheckBox* pBox = dialog.Box(COptionsDlg::IdDesktopShortcut);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QStringLiteral("&Créer un raccourci sur le bureau."));
        pBox->click();
        pBox->click();
        EXPECT_EQ(Entries(DesktopFolder()), QStringList{kFrenchEntry});
        const QHash<QString, QString> entry =
            ReadDesktopEntry(DesktopFolder() + u'/' + kFrenchEntry);
        EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Velinto (Serveur)"));
        EXPECT_EQ(entry.value(QStringLiteral("Comment")),
                  QStringLiteral("Connect toi sur internet et velinto!"));
        EXPECT_EQ(DecodeExec(entry.value(QStringLiteral("Exec"))),
                  QStringList{QApplication::applicationFilePath()});
    }
    // The French dialog is already gone here, and the next one is built with English texts.
    CResourceModule::SetCurrent(&CResourceModule::Default());
    {
        // Clearing under English deletes the English-named entry only.
        COptionsDlg dialog(*m_pSettings);
        QCheckBox* pBox = dialog.Box(COptionsDlg::IdDesktopShortcut);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->text(), QStringLiteral("&Create shortcut on desktop."));
        // Still checked, because the setting saved under French is shared by both languages. Only
        // the file name depends on the language, so the click below looks for the English name and
        // does not touch the French file.
        ASSERT_TRUE(pBox->isChecked());
        pBox->click();
        EXPECT_EQ(Entries(DesktopFolder()), QStringList{kFrenchEntry});
        pBox->click();
        // Sorted by name, the English entry comes first: the names are equal up to "Serve", and
        // then "r" sorts before "u".
        EXPECT_EQ(Entries(DesktopFolder()), (QStringList{kEnglishEntry, kFrenchEntry}));
    }
}

// The user's own folder list decides where the desktop is. With $HOME being the temporary home,
// the line below leads to home/Bureau, and the default Desktop folder must stay empty.
TEST_F(Preferences, DesktopEntryGoesToTheUsersDesktopFolder)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("config"))));
    QFile dirs(Path(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    // Closing writes the buffered line to disk before the dialog looks for the desktop folder.
    dirs.close();
    const QString strBureau = Path(QStringLiteral("home/Bureau"));
    ASSERT_TRUE(QDir().mkpath(strBureau));
    COptionsDlg dialog(*m_pSettings);
    QCheckBox* pBox = dialog.Box(COptionsDlg::IdDesktopShortcut);
    ASSERT_NE(pBox, nullptr);
    pBox->click();
    pBox->click();
    EXPECT_EQ(Entries(strBureau), QStringList{kEnglishEntry});
    EXPECT_TRUE(Entries(DesktopFolder()).isEmpty());
}

TEST_F(Preferences, CloseEndsTheDialog)
{
    COptionsDlg dialog(*m_pSettings);
    QPushButton* pClose = nullptr;
    // The button is found by its English text, ampersand included, as English is the current
    // language in this test.
    for (QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("&Close"))
            pClose = pButton;
    }
    ASSERT_NE(pClose, nullptr);
    // The dialog has to be visible first, or the final check would hold without the button doing
    // anything.
    dialog.show();
    QApplication::processEvents();
    pClose->click();
    EXPECT_FALSE(dialog.isVisible());
}
