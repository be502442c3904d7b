// Menus and toolbars built from resources over the shared command actions.

#include "TestModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CMenuBuilder.h"
#include "platform/gui/CToolbarResource.h"
#include "tests/support/GoldenMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <vector>

namespace {

// A built menu as text: "Title: 57604 | 57607 ..." with "-" for separators and "[Sub: ...]"
// for nested pop-ups, so one comparison shows the whole shape.
QString Describe(const QMenu* pMenu)
{
    // A nested pop-up is described by the same function, title included, so the text mirrors the
    // menu to any depth. Separators and pop-ups are sorted out first, and what remains is printed
    // by its command id.
    QStringList lstItems;
    for (const QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator())
            lstItems << QStringLiteral("-");
        else if (pAction->menu())
            lstItems << u'[' + Describe(pAction->menu()) + u']';
        else
            lstItems << QString::number(CCommandSet::CommandId(pAction));
    }
    return pMenu->title() + QStringLiteral(": ") + lstItems.join(u' ');
}

QStringList Describe(const QMenuBar* pBar)
{
    QStringList lstMenus;
    // Each entry of the bar is taken to open a pop-up; one without a menu would pass a null
    // pointer on.
    for (const QAction* pAction : pBar->actions())
        lstMenus << Describe(pAction->menu());
    return lstMenus;
}

std::vector<QAction*> CommandActions(const QMenuBar* pBar)
{
    std::vector<QAction*> actions;
    for (const QAction* pMenuAction : pBar->actions()) {
        // Only the items directly inside each pop-up are collected, not those of nested ones. The
        // id 0 marks an action without a command, since the menu parser refuses 0 as a command.
        for (QAction* pAction : pMenuAction->menu()->actions()) {
            if (CCommandSet::CommandId(pAction) != 0)
                actions.push_back(pAction);
        }
    }
    return actions;
}

// Old pop-ups go away at the next turn of the event loop.
void FlushDeletes()
{
    // The tests run no event loop, so objects released with deleteLater stay until their events
    // are sent by hand. The null receiver means every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MenuBuilder, MainMenuInOrder)
{
    CCommandSet commands;
    QMenuBar bar;
    // The first number is the menu and the second the toolbar that decides which items show an
    // image.
    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 142));
    EXPECT_EQ(Describe(&bar), DescribeByCommand(EnglishMainMenu()));
    // The shortcut is part of the caption, set off by a tab, and must reach the action's text
    // unchanged.
    EXPECT_EQ(commands.Find(57607)->text(), QStringLiteral("&Print...\tCtrl+P"));
    EXPECT_EQ(commands.Find(57653)->text(), QStringLiteral("S&plit"));
    // Each command has a long text for the status bar and a short one for the tool tip, and they
    // must not be mixed up.
    EXPECT_EQ(commands.Find(57604)->statusTip(),
              QStringLiteral("Save the active document with a new name"));
    EXPECT_EQ(commands.Find(57604)->toolTip(), QStringLiteral("Save As"));
}

TEST(MenuBuilder, ItemImagesComeFromTheNamedToolbarOnly)
{
    // English: an item shows an image exactly when toolbar 142 lists its command.
    const std::optional<SToolbarResource> images =
        CToolbarResource::Load(CResourceModule::Default(), 142);
    ASSERT_TRUE(images.has_value());
    CCommandSet commands;
    QMenuBar bar;
    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 142));
    for (const QAction* pAction : CommandActions(&bar)) {
        const int nCommand = CCommandSet::CommandId(pAction);
        SCOPED_TRACE(nCommand);
        const bool bListed = images->Lists(nCommand);
        // The visibility flag follows the toolbar's list alone, while the icon needs the listing
        // and a picture file. A listed command without art is therefore flagged visible with a
        // null icon.
        EXPECT_EQ(pAction->isIconVisibleInMenu(), bListed);
        const bool bArt = QFile::exists(QStringLiteral(":/module/en/images/%1.svg").arg(nCommand));
        EXPECT_EQ(!pAction->icon().isNull(), bListed && bArt);
    }

    // The test module: listed with an image, listed without one, and an image the toolbar
    // does not list.
    CCommandSet other;
    QMenuBar otherBar;
    ASSERT_TRUE(CMenuBuilder(other, TestModule()).BuildMenuBar(&otherBar, 128, 142));
    struct SRow
    {
        int m_nCommand;
        bool m_bIcon;
        bool m_bVisible;
    };
    // Command 100 is listed without a picture, so only the flag is set. Command 57664 has a
    // picture but is not listed, so neither is set.
    const SRow rows[] = {
        {57604, true, true}, {57665, true, true}, {100, false, true}, {57664, false, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_nCommand);
        const QAction* pAction = other.Find(row.m_nCommand);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(!pAction->icon().isNull(), row.m_bIcon);
        EXPECT_EQ(pAction->isIconVisibleInMenu(), row.m_bVisible);
    }
}

TEST(MenuBuilder, MenuToolbarAndTrayShareActions)
{
    CCommandSet commands;
    QMenuBar bar;
    QToolBar toolbar;
    QMenu tray;
    const CMenuBuilder builder(commands, CResourceModule::Default());
    // The toolbar first: its image of 32921 must not show in the menu, which does not list it.
    ASSERT_TRUE(
        CToolbarResource::BuildToolBar(&toolbar, 128, commands, CResourceModule::Default()));
    ASSERT_TRUE(builder.BuildMenuBar(&bar, 128, 142));
    ASSERT_TRUE(builder.BuildPopup(&tray, 144, 142));

    // Separators become "-" as in Describe, so one string checks both the buttons' order and their
    // grouping.
    QStringList lstButtons;
    for (const QAction* pAction : toolbar.actions())
        lstButtons << (pAction->isSeparator() ? QStringLiteral("-")
                                              : QString::number(CCommandSet::CommandId(pAction)));
    EXPECT_EQ(lstButtons.join(u' '), QStringLiteral("57604 - 57607 - 32773 32774 - 32921"));
    EXPECT_EQ(toolbar.iconSize(), QSize(16, 16));
    EXPECT_EQ(Describe(&tray), QStringLiteral("TRAY_MENU: 32919 57665"));

    QAction* pSave = commands.Find(57604);
    // contains compares pointers, so these checks prove that the menu, the toolbar and the tray
    // hold the same action object and not copies with equal texts.
    EXPECT_TRUE(bar.actions()[0]->menu()->actions().contains(pSave));
    EXPECT_TRUE(toolbar.actions().contains(pSave));
    QAction* pExit = commands.Find(57665);
    EXPECT_TRUE(tray.actions().contains(pExit));
    EXPECT_TRUE(bar.actions()[0]->menu()->actions().contains(pExit));
    // Toolbar 128 gives the action an icon, yet the image list 142 lacks the command. The shared
    // action therefore keeps its icon for the button and hides it in menus by this flag.
    EXPECT_FALSE(commands.Find(32921)->isIconVisibleInMenu());

    // One state for every place the command shows.
    pSave->setEnabled(false);
    // The button is a widget of its own, so this shows that a change to the action reaches it.
    EXPECT_FALSE(toolbar.widgetForAction(pSave)->isEnabled());
}

TEST(MenuBuilder, RebuildingRelabelsTheSameActions)
{
    CCommandSet commands;
    QMenuBar bar;
    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 142));
    // The action, the old pop-up and the disabled state are taken down before the rebuild so that
    // they can be compared with what comes after it.
    QAction* pExit = commands.Find(57665);
    QMenu* pOldFile = bar.actions()[0]->menu();
    pExit->setEnabled(false);

    ASSERT_TRUE(CMenuBuilder(commands, TestModule()).BuildMenuBar(&bar, 128, 142));
    EXPECT_EQ(Describe(&bar), (QStringList{QStringLiteral("&Fichier: 57604 - [&Plus: 100] - 57665"),
                                           QStringLiteral("&Aide: 57664")}));
    // The same pointer comes back: a rebuild changes the texts of existing actions and does not
    // replace them, so connections and pointers held elsewhere stay valid.
    EXPECT_EQ(commands.Find(57665), pExit);
    EXPECT_EQ(pExit->text(), QStringLiteral("&Quitter"));
    EXPECT_EQ(pExit->statusTip(), QStringLiteral("Quitte le test"));
    EXPECT_FALSE(pExit->isEnabled()); // state survives the switch
    // This reads the old pop-up, which still exists only because its deletion is deferred. The
    // check must stay ahead of FlushDeletes.
    EXPECT_FALSE(bar.actions().contains(pOldFile->menuAction()));

    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 142));
    // The pop-ups of the first two builds are still waiting for deletion at this point. Counting
    // before the flush could find 7 + 2 + 7 = 16 pop-ups instead of 7.
    FlushDeletes();
    EXPECT_EQ(pExit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(pExit->statusTip(), QStringLiteral("Quit Velinto (Server)"));
    EXPECT_EQ(Describe(&bar).size(), 7);
    // Only the pop-ups of the last build remain.
    EXPECT_EQ(bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 7);
}

TEST(MenuBuilder, MissingOrDamagedMenuGivesAnEmptyMenu)
{
    struct SRow
    {
        const char* m_pszName;
        int m_nMenu;
        int m_nPopup;
    };
    // The test module's menu 128 has two pop-ups, with the indexes 0 and 1, so 2 is the first
    // index past the end and -1 lies before the start.
    const SRow rows[] = {
        {"missing file", 136, 0},
        {"truncated file", 135, 0},
        {"id differs from the file name", 144, 0},
        {"no such pop-up", 128, 2},
        {"negative pop-up", 128, -1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        CCommandSet commands;
        QMenu menu;
        const CMenuBuilder english(commands, CResourceModule::Default());
        // The menu is filled first, so that finding it empty afterwards proves that the failed
        // build cleared it. The bar below is prepared in the same way.
        ASSERT_TRUE(english.BuildPopup(&menu, 144, 142));
        EXPECT_FALSE(
            CMenuBuilder(commands, TestModule()).BuildPopup(&menu, row.m_nMenu, 142, row.m_nPopup));
        EXPECT_TRUE(menu.actions().isEmpty());

        QMenuBar bar;
        ASSERT_TRUE(english.BuildMenuBar(&bar, 128, 142));
        // The pop-up index matters to BuildPopup alone. In the rows with another index the menu
        // itself is sound, and building a bar from it would succeed.
        if (row.m_nPopup == 0) {
            EXPECT_FALSE(CMenuBuilder(commands, TestModule()).BuildMenuBar(&bar, row.m_nMenu, 142));
            EXPECT_TRUE(bar.actions().isEmpty());
        }
    }

    // A missing image toolbar only takes the images away.
    CCommandSet commands;
    QMenuBar bar;
    // The build still succeeds with an image toolbar that does not exist, because the pictures are
    // optional and the menu is not.
    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 999));
    for (const QAction* pAction : CommandActions(&bar))
        EXPECT_FALSE(pAction->isIconVisibleInMenu()) << CCommandSet::CommandId(pAction);
}

TEST(ToolbarResource, MissingToolbarGivesAnEmptyBar)
{
    CCommandSet commands;
    QToolBar toolbar;
    // The bar gets its buttons from the English module first, so the empty bar below is the work
    // of the failed build.
    ASSERT_TRUE(
        CToolbarResource::BuildToolBar(&toolbar, 128, commands, CResourceModule::Default()));
    EXPECT_FALSE(CToolbarResource::BuildToolBar(&toolbar, 128, commands, TestModule()));
    EXPECT_TRUE(toolbar.actions().isEmpty());
    // The command actions outlive the buttons.
    EXPECT_NE(commands.Find(57604), nullptr);
}

TEST(ToolbarResource, ParsesAndRejects)
{
    struct SRow
    {
        const char* m_pszName;
        const char* m_pszData;
        bool m_bValid;
    };
    // The id and the image size may be left out, but must be right when given; the command list is
    // required and may be empty. A command has to be a whole number of at least 0, so 1.5, -2 and
    // "57604" are each refused.
    const SRow rows[] = {
        {"plain", R"({"id": 5, "imageSize": 16, "commands": [1, 0, 2]})", true},
        {"no id, default size", R"({"commands": []})", true},
        {"other id", R"({"id": 6, "commands": [1]})", false},
        {"negative command", R"({"commands": [1, -2]})", false},
        {"fractional command", R"({"commands": [1.5]})", false},
        {"command as text", R"({"commands": ["57604"]})", false},
        {"no commands", R"({"id": 5})", false},
        {"zero image size", R"({"imageSize": 0, "commands": [1]})", false},
        {"not an object", R"([1, 2])", false},
        {"not JSON", "toolbar", false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        // The 5 is the requested id, which the text must match if it names one.
        EXPECT_EQ(CToolbarResource::Parse(row.m_pszData, 5).has_value(), row.m_bValid);
    }
    // Zeros stay in the list at their place, because they become the separators between the
    // buttons.
    EXPECT_EQ(CToolbarResource::Parse(R"({"commands": [3, 0, 4]})", 5)->m_lstCommands,
              (QList<int>{3, 0, 4}));
}

TEST(MenuResource, ParsesAndRejects)
{
    struct SRow
    {
        const char* m_pszName;
        const char* m_pszData;
        bool m_bValid;
    };
    // An empty pop-up is valid, but a top-level entry must be a pop-up and not a plain item. Every
    // item needs a caption and a command other than 0.
    const SRow rows[] = {
        {"plain", R"({"popups": [{"caption": "&A", "items": [{"command": 1, "caption": "x"}]}]})",
         true},
        {"empty pop-up", R"({"popups": [{"caption": "&A", "items": []}]})", true},
        {"item at top level", R"({"popups": [{"command": 1, "caption": "x"}]})", false},
        {"item without command", R"({"popups": [{"caption": "A", "items": [{"caption": "x"}]}]})",
         false},
        {"item without caption", R"({"popups": [{"caption": "A", "items": [{"command": 1}]}]})",
         false},
        {"zero command",
         R"({"popups": [{"caption": "A", "items": [{"command": 0, "caption": "x"}]}]})", false},
        {"items not a list", R"({"popups": [{"caption": "A", "items": 3}]})", false},
        {"no pop-ups", R"({"id": 5})", false},
        {"other id", R"({"id": 7, "popups": []})", false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        EXPECT_EQ(CMenuResource::Parse(row.m_pszData, 5).has_value(), row.m_bValid);
    }
    // Nesting stops at a sane depth instead of recursing without end.
    QByteArray deep = R"({"caption": "x", "items": []})";
    // Each round wraps the text so far in one more pop-up, so 64 rounds around the innermost one
    // give 65 levels. Every level has its caption and its list of items, which leaves the depth as
    // the reason for the refusal.
    for (int i = 0; i < 64; ++i)
        deep = R"({"caption": "x", "items": [)" + deep + "]}";
    EXPECT_FALSE(CMenuResource::Parse(R"({"popups": [)" + deep + "]}", 5).has_value());
}

} // namespace

// A checked item that shows an image (a language's flag, Always visible) carries a plain
// check mark on the image, in the menu and on the toolbar alike.
TEST(MenuBuilder, CheckedItemsWithAnImageShowACheckMark)
{
    CCommandSet commands;
    QMenuBar bar;
    ASSERT_TRUE(CMenuBuilder(commands, CResourceModule::Default()).BuildMenuBar(&bar, 128, 142));
    // Toolbar 142 does not list 32921, so that action gets its icon from toolbar 128. Without this
    // second build the loop below would find no image for it.
    QToolBar toolBar;
    ASSERT_TRUE(
        CToolbarResource::BuildToolBar(&toolBar, 128, commands, CResourceModule::Default()));
    for (const int nCommand : {32771, 32772, 32921}) {
        SCOPED_TRACE(nCommand);
        const QAction* pAction = commands.Find(nCommand);
        ASSERT_NE(pAction, nullptr);
        ASSERT_FALSE(pAction->icon().isNull());
        // Qt draws the On pixmap for a checked action and the Off pixmap for an unchecked one, so
        // comparing the two isolates the mark without checking the action.
        const QImage off = pAction->icon().pixmap(16, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = pAction->icon().pixmap(16, QIcon::Normal, QIcon::On).toImage();
        // The pixels are compared at equal coordinates, which needs images of equal size.
        ASSERT_EQ(on.size(), off.size());
        // The mark: dark pixels in the lower right quarter that the plain picture lacks.
        int nMarked = 0;
        // In a 16 x 16 image this covers columns and rows 8 to 15, which is 64 pixels. A pixel
        // counts when it differs from the plain picture and its green exceeds its red, so a
        // changed pixel of neutral grey such as (90, 90, 90) is not taken for the mark.
        for (int y = on.height() / 2; y < on.height(); ++y)
            for (int x = on.width() / 2; x < on.width(); ++x)
                if (on.pixel(x, y) != off.pixel(x, y) &&
                    qGreen(on.pixel(x, y)) > qRed(on.pixel(x, y)))
                    ++nMarked;
        // A few pixels are enough, so the mark's exact shape may change without breaking the test.
        EXPECT_GE(nMarked, 6);
    }
}
