/*
 * Lets tests check the server window's wording in each language and the contents of desktop
 * entries. WindowTexts flattens a live frame into labelled lines, and EnglishWindowTexts and
 * FrenchWindowTexts return lists in the same line order, so whole lists can be compared.
 * CFrenchModuleAway renames the French module for its own lifetime, while CMessageBoxCatcher
 * answers the boxes that pop up and keeps their texts. ReadDesktopEntry yields raw values, and
 * DecodeExec turns such a command value into its arguments.
 */
#include "tests/shell-language/LanguageFixture.h"

#include "platform/CResourceModule.h"
#include "platform/LanguageModules.h"
#include "platform/gui/CCommandSet.h"
#include "shell/CBannerBar.h"
#include "shell/CStatusPanes.h"
#include "tests/support/CTestClient.h"
#include "tests/support/GoldenMenus.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include <ostream>

CFrenchModuleAway::CFrenchModuleAway()
{
    // QFile::rename does not overwrite, so a file already at the away path has to go first or the
    // move would fail.
    QFile::remove(AwayPath());
    m_bAway = QFile::rename(LanguageModules::FrenchModulePath(), AwayPath());
    EXPECT_TRUE(m_bAway) << "cannot move " << LanguageModules::FrenchModulePath().toStdString();
}

CFrenchModuleAway::~CFrenchModuleAway()
{
    // When the constructor's move failed, the module is still in its place, and going on would
    // delete it.
    if (!m_bAway)
        return;
    QFile::remove(LanguageModules::FrenchModulePath()); // whatever a test put in its place
    EXPECT_TRUE(QFile::rename(AwayPath(), LanguageModules::FrenchModulePath()));
}

QString CFrenchModuleAway::AwayPath()
{
    return LanguageModules::FrenchModulePath() + QStringLiteral(".away");
}

void CFrenchModuleAway::RestoreLeftover()
{
    // A leftover is moved back only into an empty place. If the module is present too, it stays as
    // it is, and the next constructor deletes the leftover.
    if (QFile::exists(AwayPath()) && !QFile::exists(LanguageModules::FrenchModulePath()))
        QFile::rename(AwayPath(), LanguageModules::FrenchModulePath());
}

namespace {

// A run that was cut off while the French module was moved away left it beside the program:
// it goes back before the first test.
class CLeftoverModuleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CFrenchModuleAway::RestoreLeftover(); }
};

// GoogleTest owns the environment; it runs inside RUN_ALL_TESTS, with the application there.
::testing::Environment* const g_pLeftoverModule =
    ::testing::AddGlobalTestEnvironment(new CLeftoverModuleEnvironment);

} // namespace

CMessageBoxCatcher::CMessageBoxCatcher()
{
    // A modal box runs its own event loop, which still fires this timer. That is how a box gets
    // closed while the code that opened it is waiting for an answer. The catcher therefore needs a
    // running event loop, and a box may stay up for about 10 ms.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start(10);
}

void CMessageBoxCatcher::Poll()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pBox = qobject_cast<QMessageBox*>(pWidget);
        if (!pBox || !pBox->isVisible())
            continue;
        // The texts are copied before done() hides the box. Once hidden, it fails the visibility
        // test above, so later polls do not record it twice.
        m_vecBoxes.push_back({pBox->windowTitle(), pBox->text()});
        pBox->done(QMessageBox::Ok);
    }
}

void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}

void PrintTo(const CMessageBoxCatcher::SBox& box, std::ostream* pOut)
{
    *pOut << '[';
    PrintTo(box.m_strCaption, pOut);
    *pOut << "] ";
    PrintTo(box.m_strText, pOut);
}

void CLanguageTest::SetUp()
{
    // A failed ASSERT returns from SetUp at once, so OpenStore runs only with a valid directory
    // and the module in place.
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QFile::exists(LanguageModules::FrenchModulePath()))
        << "the French module must be next to the test program";
    OpenStore();
}

void CLanguageTest::TearDown()
{
    CFrameFixture::TearDown();
    // The current module is static state that outlives the fixture. Clearing it keeps one test's
    // language from carrying over into the next.
    CResourceModule::SetCurrent(nullptr);
}

void CLanguageTest::WriteLanguage(int nLanguage)
{
    OpenStore();
    m_pSettings->WriteInt(Setting::Language, nLanguage);
}

namespace {

QString Join(const QStringList& lst)
{
    return lst.join(QStringLiteral(" | "));
}

QString MenuItems(const QMenu* pMenu)
{
    // Only the menu's own level is listed, and a submenu shows just its caption. Two entries
    // around a separator give "A | - | B".
    QStringList lstItems;
    for (const QAction* pAction : pMenu->actions())
        lstItems << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    return Join(lstItems);
}

QString TabTitles(const QTabWidget* pTabs)
{
    QStringList lstTitles;
    for (int i = 0; i < pTabs->count(); ++i)
        lstTitles << pTabs->tabText(i);
    return Join(lstTitles);
}

} // namespace

QStringList ColumnTitles(CLogView& view)
{
    QStringList lstTitles;
    const CLogModel& model = view.Model();
    for (int c = 0; c < model.columnCount(); ++c)
        lstTitles << model.headerData(c, Qt::Horizontal).toString();
    return lstTitles;
}

QStringList WindowTexts(CMainFrame& frame)
{
    QStringList lst;
    lst << QStringLiteral("title: ") + frame.windowTitle();
    // The frame must contain a CBannerBar, as the result is used unchecked. The tray icon further
    // down may be absent and then reads "(none)".
    lst << QStringLiteral("banner: ") + frame.findChild<CBannerBar*>()->Text();
    for (const QAction* pAction : frame.menuBar()->actions()) {
        lst << QStringLiteral("menu: ") + pAction->text() + QStringLiteral(": ") +
                   (pAction->menu() ? MenuItems(pAction->menu()) : QStringLiteral("(none)"));
    }
    lst << QStringLiteral("tabs: ") + TabTitles(CFrameFixture::Tabs(frame));
    lst << QStringLiteral("server tabs: ") + TabTitles(CFrameFixture::ServerTabs(frame));
    lst << QStringLiteral("clients log: ") +
               Join(ColumnTitles(*CFrameFixture::ClientsLogView(frame)));
    lst << QStringLiteral("server log: ") +
               Join(ColumnTitles(*CFrameFixture::ServerLogView(frame)));
    const auto* pTray = frame.findChild<QSystemTrayIcon*>();
    lst << QStringLiteral("tray tip: ") + (pTray ? pTray->toolTip() : QStringLiteral("(none)"));
    lst << QStringLiteral("tray menu: ") + MenuItems(frame.Tray().TrayMenu());
    const CStatusPanes& panes = *CFrameFixture::Panes(frame);
    lst << QStringLiteral("panes: ") + Join({panes.StatePane()->text(), panes.ClientsPane()->text(),
                                             panes.ComPane()->text()});
    return lst;
}

QStringList EnglishWindowTexts()
{
    QStringList lst = {QStringLiteral("title: Velinto (Server)"),
                       QStringLiteral("banner: Velinto (Server)")};
    // Each description must already read "caption: items", the form WindowTexts builds for a menu
    // bar entry.
    for (const QString& strMenu : DescribeByCaption(EnglishMainMenu()))
        lst << QStringLiteral("menu: ") + strMenu;
    lst << QStringList{
        QStringLiteral("tabs: Server | Client's"),
        QStringLiteral("server tabs: Client's communication | Server communication"),
        QStringLiteral("clients log: Time | From | Message"),
        QStringLiteral("server log: Time | From | Message"),
        QStringLiteral("tray tip: Velinto (Server)"),
        QStringLiteral("tray menu: ") + ItemsByCaption(EnglishTrayMenu()).value(0),
        QStringLiteral("panes: Offline | 0 Client's | 0 Com"),
    };
    return lst;
}

QStringList FrenchWindowTexts()
{
    // Compared character by character: the & markers and the tab before Ctrl+P are part of the
    // expected text.
    return {
        QStringLiteral("title: Velinto (Serveur)"),
        QStringLiteral("banner: Velinto (Serveur)"),
        QStringLiteral("menu: &Fichier: En&registrer sous... | - | &Imprimer...\tCtrl+P | "
                       "C&onfiguration de l'impression... | - | &Quitter"),
        QStringLiteral("menu: &Operations: &Démarrer le serveur | &Arrêter le serveur"),
        QStringLiteral("menu: &Options: &Préferences... | &Toujours visible"),
        QStringLiteral("menu: &Langage: &Anglais | &Français"),
        QStringLiteral("menu: &Informations: &Voir les IP local..."),
        QStringLiteral("menu: &Affichage: &Barre d'outils | &Barre paramètres | - | "
                       "Barre d'é&tat | - | &Fractionner"),
        QStringLiteral("menu: &Aide: &A propos de Velinto Serveur..."),
        QStringLiteral("tabs: Serveur | Clients"),
        QStringLiteral("server tabs: Communications clients | Communications serveur"),
        QStringLiteral("clients log: Temps | De | Message"),
        QStringLiteral("server log: Temps | De | Message"),
        QStringLiteral("tray tip: Velinto (Serveur)"),
        QStringLiteral("tray menu: &Voir Velinto (Serveur) | &Quitter"),
        QStringLiteral("panes: Arrêté | 0 Clients | 0 Com"),
    };
}

QHash<QString, QString> ReadDesktopEntry(const QString& strPath)
{
    // Group headers are skipped, so all groups share one map and a key that occurs twice keeps its
    // last value. A file that cannot be opened gives an empty map.
    QHash<QString, QString> map;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return map;
    for (const QString& strLine : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // The first equals sign splits the line: "Exec=a=b" gives key "Exec" and value "a=b".
        // Lines without one, or with nothing before it, are dropped. Spaces are not trimmed.
        const qsizetype nEqual = strLine.indexOf(u'=');
        if (strLine.startsWith(u'#') || strLine.startsWith(u'[') || nEqual <= 0)
            continue;
        map.insert(strLine.left(nEqual), strLine.mid(nEqual + 1));
    }
    return map;
}

// Undoes three layers in order: string escapes, percent codes, quoting. The value "\\$x" y, quotes
// included, becomes "\$x" y after the first pass and the arguments $x and y after the last. Bad
// input returns a single parenthesised text, which shows up in a failed comparison.
QStringList DecodeExec(const QString& strValue)
{
    // String escapes of a desktop-entry value.
    QString strUnescaped;
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (strValue[i] != u'\\' || i + 1 == strValue.size()) {
            strUnescaped += strValue[i];
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: \\s gives a
        // backslash and an s, not a space.
        const QChar c = strValue[++i];
        if (c == u's')
            strUnescaped += u' ';
        else if (c == u'n')
            strUnescaped += u'\n';
        else if (c == u't')
            strUnescaped += u'\t';
        else if (c == u'r')
            strUnescaped += u'\r';
        else if (c == u'\\')
            strUnescaped += u'\\';
        else
            return {QStringLiteral("(invalid string escape \\") + c + u')'};
    }
    // Field codes: only "%%" may appear here.
    QString strExpanded;
    for (qsizetype i = 0; i < strUnescaped.size(); ++i) {
        if (strUnescaped[i] != u'%') {
            strExpanded += strUnescaped[i];
            continue;
        }
        // "50%%" becomes "50%", while "%f" or a single % at the end is rejected.
        if (i + 1 == strUnescaped.size() || strUnescaped[i + 1] != u'%')
            return {QStringLiteral("(field code)")};
        strExpanded += u'%';
        ++i;
    }
    // Arguments: separated by spaces, double quotes with backslash before " ` $ and \.
    QStringList lstArgs;
    QString strArg;
    // Tracks whether an argument has begun, which strArg being empty cannot tell. An empty pair of
    // quotes thus yields an empty argument, while repeated spaces yield none.
    bool bInArg = false;
    bool bQuoted = false;
    for (qsizetype i = 0; i < strExpanded.size(); ++i) {
        const QChar c = strExpanded[i];
        if (bQuoted) {
            if (c == u'"') {
                bQuoted = false;
            } else if (c == u'\\') {
                if (i + 1 == strExpanded.size())
                    return {QStringLiteral("(dangling backslash)")};
                const QChar next = strExpanded[++i];
                if (next != u'"' && next != u'`' && next != u'$' && next != u'\\')
                    return {QStringLiteral("(invalid quote escape \\") + next + u')'};
                strArg += next;
            } else if (c == u'`' || c == u'$') {
                return {QStringLiteral("(unescaped reserved character)")};
            } else {
                strArg += c;
            }
        } else if (c == u' ') {
            if (bInArg)
                lstArgs << strArg;
            strArg.clear();
            bInArg = false;
        } else if (c == u'"') {
            // Quotes may open in the middle of an argument: a"b c"d is the one argument ab cd.
            bQuoted = true;
            bInArg = true;
        } else {
            // Outside quotes, a backslash, backtick or dollar sign is taken literally; the checks
            // above apply only inside them.
            strArg += c;
            bInArg = true;
        }
    }
    if (bQuoted)
        return {QStringLiteral("(unterminated quote)")};
    // The last argument has no space after it to store it, so it is added here.
    if (bInArg)
        lstArgs << strArg;
    return lstArgs;
}
