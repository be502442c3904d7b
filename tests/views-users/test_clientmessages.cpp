// The message history view: entries split into time and text, newest on top, short entries
// skipped, column widths kept between runs and titles.

#include "UsersTestHelpers.h"
#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "views/CClientMessagesView.h"
#include "views/CColumnFitter.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Feeds byte strings of the form "time;text" to a real CClientMessagesView and reads the outcome
// back through its row texts, its header and the model's roles. The fixture gives every test its
// own settings file in a temporary directory, so widths stored by one test can't reach another.
// Two tests also hand the view the fake icon provider; the others build it from the settings
// alone. The width test needs two views in turn on one store, the first destroyed before the
// second is built.
class ClientMessages : public ::testing::Test
{
protected:
    // The language test makes a module current that it owns in a local pointer. The reset leaves
    // no later test with a module whose owner has gone out of scope.
    void TearDown() override { CResourceModule::SetCurrent(nullptr); }

    QTemporaryDir m_dir;
    // Must stay below m_dir: members are built in order of declaration, and this initializer
    // already asks the directory for a path.
    CSettingsStore m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    CFakeIcons m_icons;
};

TEST_F(ClientMessages, HistoryEntriesBecomeRowsNewestFirst)
{
    struct SCase
    {
        const char* m_pszName;
        QByteArrayList m_lstHistory; // oldest first
        QList<QStringList> m_lstRows;
    };
    // The limit lies between 20 and 21 characters. A time stamp has 19, its semicolon makes 20, so
    // an entry needs at least one character more to become a row. The two digit strings test the
    // same limit without a semicolon.
    const SCase arrCases[] = {
        {"two entries",
         {"03/15/2010 14:20:05;hello all", "03/15/2010 14:21:13;see you"},
         {{"03/15/2010 14:21:13", "see you"}, {"03/15/2010 14:20:05", "hello all"}}},
        {"empty text (20 characters) is skipped, one character is shown",
         {"03/15/2010 14:20:05;", "03/15/2010 14:20:06;x"},
         {{"03/15/2010 14:20:06", "x"}}},
        {"only the first semicolon separates",
         {"03/15/2010 14:20:05;a;b; c;"},
         {{"03/15/2010 14:20:05", "a;b; c;"}}},
        {"short entries of any shape are skipped",
         {"", ";", "short;text", "12345678901234567890"},
         {}},
        {"no semicolon: the whole entry is the text",
         {"123456789012345678901"},
         {{"", "123456789012345678901"}}},
        {"Windows-1252 text",
         {"03/15/2010 14:20:05;\xe9t\xe9 \x80"},
         {{"03/15/2010 14:20:05", QStringLiteral("\u00e9t\u00e9 \u20ac")}}},
        {"empty history", {}, {}},
    };
    // One view serves all the cases, so a case also shows that nothing of the earlier ones
    // remains.
    CClientMessagesView view(m_settings, m_icons.Provider());
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_pszName);
        // Puts a row in first. Without it the cases that expect no rows would pass even if the
        // call under test did nothing.
        view.ShowUserMessages({"03/15/2010 10:00:00;left from the last user"});
        view.ShowUserMessages(test.m_lstHistory);
        EXPECT_EQ(view.RowTexts(), test.m_lstRows);
        EXPECT_EQ(view.HasRows(), !test.m_lstRows.isEmpty());
    }
}

TEST_F(ClientMessages, ColumnsAndPictures)
{
    CClientMessagesView view(m_settings, m_icons.Provider());
    EXPECT_EQ(view.ColumnTitles(), (QStringList{"Time", "Message"}));
    EXPECT_EQ(view.ListTitle(), QStringLiteral("Client's"));
    // The time column widens where this font needs more than 130 pixels for a time stamp.
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0),
              std::max(130, view.ColumnFitter()->NeededWidth(0)));
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 280);
    EXPECT_FALSE(view.isSortingEnabled());
    view.ShowUserMessages({"03/15/2010 14:20:05;hello all"});
    const int arrImages[] = {159, 160};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const QModelIndex index = view.model()->index(0, c);
        EXPECT_EQ(index.data(CClientMessagesModel::ImageIdRole).toInt(), arrImages[c]);
        // QIcon has no equality operator, so the cache key tells whether the cell holds the very
        // icon the provider gave out for that id.
        EXPECT_EQ(index.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                  m_icons.CacheKey(arrImages[c]));
    }
}

TEST_F(ClientMessages, ColumnWidthsSurviveTheNextRun)
{
    const QString strSection = QStringLiteral("ClientMessagesView");
    {
        // The inner scope ends this view's life before the store is read: the widths are expected
        // there once the view is gone.
        CClientMessagesView view(m_settings);
        EXPECT_EQ(view.horizontalHeader()->sectionSize(0),
                  std::max(130, view.ColumnFitter()->NeededWidth(0)));
        view.horizontalHeader()->resizeSection(0, 210);
        // Zero is a width like any other here. It must be stored and come back as 0, not be taken
        // for a missing value and replaced by the default.
        view.horizontalHeader()->resizeSection(1, 0);
    }
    // The fallback of -7 is no possible count or width, so a key that was not written can't pass
    // for a stored value.
    EXPECT_EQ(m_settings.GetProfileInt(strSection, QStringLiteral("Column Count"), -7), 2);
    EXPECT_EQ(m_settings.GetProfileInt(strSection, QStringLiteral("Column 0"), -7), 210);
    EXPECT_EQ(m_settings.GetProfileInt(strSection, QStringLiteral("Column 1"), -7), 0);

    CClientMessagesView view(m_settings);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 210);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 0);
}

TEST_F(ClientMessages, ClearEmptiesTheView)
{
    CClientMessagesView view(m_settings);
    view.ShowUserMessages({"03/15/2010 14:20:05;hello all"});
    view.DeleteAllItems();
    EXPECT_FALSE(view.HasRows());
    EXPECT_TRUE(view.RowTexts().isEmpty());
}

TEST_F(ClientMessages, ReloadTitlesTakesTheCurrentLanguageAndKeepsRows)
{
    const std::unique_ptr<CResourceModule> pOther = CResourceModule::Load(
        QStringLiteral(TEST_USERS_MODULE_FILE), QStringLiteral(":/module/userstest"));
    ASSERT_NE(pOther, nullptr);
    CClientMessagesView view(m_settings);
    view.ShowUserMessages({"03/15/2010 14:20:05;hello all"});
    // Switched only after the view is built and filled, so the new titles can come from nowhere
    // but the ReloadTitles call below.
    CResourceModule::SetCurrent(pOther.get());
    view.ReloadTitles();
    EXPECT_EQ(view.ColumnTitles(), (QStringList{"Heure", "Texte"}));
    EXPECT_EQ(view.RowTexts(), (QList<QStringList>{{"03/15/2010 14:20:05", "hello all"}}));
}

} // namespace
