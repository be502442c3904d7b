// The users list: rows from the registry, selection kept by position, sort order, avatars,
// the left click, the context menu and its two commands and titles.

#include "UsersTestHelpers.h"
#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsListView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

class ClientsList : public ::testing::Test
{
protected:
    void SetUp() override { m_view.SetRoutes(&m_routes); }
    void TearDown() override { CResourceModule::SetCurrent(nullptr); }

    // Joins the columns of a row with a bar. The list has one column, so each entry is simply the
    // name as shown.
    QStringList Rows() const
    {
        QStringList lstRows;
        for (const QStringList& row : m_view.RowTexts())
            lstRows << row.join(u'|');
        return lstRows;
    }
    // Selects through the selection model and not the mouse. Tests that want the effect of a click
    // without one call ShowSelectedUser afterwards.
    void Select(int nRow)
    {
        m_view.selectionModel()->setCurrentIndex(m_view.model()->index(nRow, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    }
    // In viewport coordinates, which is what the simulated mouse clicks take.
    QPoint RowCentre(int nRow)
    {
        return m_view.visualRect(m_view.model()->index(nRow, 0)).center();
    }
    // In screen coordinates, which is what OnContextMenu takes.
    QPoint GlobalRowCentre(int nRow) { return m_view.viewport()->mapToGlobal(RowCentre(nRow)); }
    // Fills the registry with the names and refreshes the list.
    void Refresh(const QList<QByteArray>& lstNames)
    {
        // Ports count up from 1001 in the order the names are given, not in the sorted order of
        // the rows. The port in a logged "details" call therefore tells which user was shown: 1002
        // is the second name passed in.
        m_routes.m_vecClients.clear();
        int nPort = 1001;
        for (const QByteArray& strName : lstNames)
            m_routes.AddUser(strName, 0, nPort++);
        m_view.RefreshUsers(m_routes.m_vecClients);
    }

    // The order of these members matters. The view is built from the provider of m_icons, and as
    // members are destroyed in reverse, it goes before the routes it points to.
    CFakeIcons m_icons;
    CFakeRoutes m_routes;
    CClientsListView m_view{m_icons.Provider()};
};

TEST_F(ClientsList, IsASingleSelectionListOfOneColumn)
{
    EXPECT_EQ(m_view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(m_view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(m_view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(m_view.ColumnTitles(), QStringList{"Users"});
    EXPECT_EQ(m_view.horizontalHeader()->sectionSize(0), 130);
    EXPECT_EQ(m_view.ListTitle(), QStringLiteral("Client's"));
    EXPECT_TRUE(m_view.IsSortAscending());
    EXPECT_FALSE(m_view.HasRows());
}

// One change of the registry. Each case starts from alice, carol and dave in rows 0 to 2; a row of
// -1 means that nothing is selected.
struct SRefreshCase
{
    const char* m_pszName;
    int m_nSelectBefore;
    QList<QByteArray> m_lstAfter;
    int m_nSelectedAfter;
    QStringList m_lstCallsAfter; // route calls of the second refresh
};

TEST_F(ClientsList, RefreshKeepsTheSelectionByPosition)
{
    // The row number is kept, not the user. With carol selected in row 1, bob joining gives alice,
    // bob, carol, dave, so row 1 is now bob, who was added fourth and has port 1004. With dave
    // selected in row 2 and carol leaving, only rows 0 and 1 remain, so the selection is lost and
    // just "clear" is logged, although dave is still there.
    const SRefreshCase arrCases[] = {
        {"same rows",
         2,
         {"alice", "carol", "dave"},
         2,
         {"clear", "details 10.0.0.3 1003 0", "messages 0"}},
        {"a user joins above",
         1,
         {"alice", "carol", "dave", "bob"},
         1,
         {"clear", "details 10.0.0.4 1004 0", "messages 0"}},
        {"a user above leaves", 2, {"alice", "dave"}, -1, {"clear"}},
        {"the selected user leaves",
         1,
         {"alice", "dave"},
         1,
         {"clear", "details 10.0.0.2 1002 0", "messages 0"}},
        {"more rows",
         2,
         {"alice", "carol", "dave", "erin", "frank"},
         2,
         {"clear", "details 10.0.0.3 1003 0", "messages 0"}},
        {"nothing selected", -1, {"alice", "carol", "dave"}, -1, {"clear"}},
        {"everyone leaves", 0, {}, -1, {"clear"}},
    };
    for (const SRefreshCase& test : arrCases) {
        SCOPED_TRACE(test.m_pszName);
        Refresh({"alice", "carol", "dave"});
        // The view is shared by all the cases, so a case without a selection has to remove the one
        // left by the case before.
        if (test.m_nSelectBefore >= 0)
            Select(test.m_nSelectBefore);
        else
            m_view.clearSelection();
        // Drops what the first refresh and the selection logged, so that only the calls of the
        // second refresh are compared.
        m_routes.m_lstCalls.clear();

        Refresh(test.m_lstAfter);
        EXPECT_EQ(m_view.SelectedRow(), test.m_nSelectedAfter);
        // The log is compared in order: the other views are cleared first and filled afterwards,
        // and stay cleared when no row is selected.
        EXPECT_EQ(m_routes.m_lstCalls, test.m_lstCallsAfter);
        EXPECT_EQ(m_view.model()->rowCount(), test.m_lstAfter.size());
    }
}

// A refresh brings the users with it: the selected one is shown from that list, and the
// registry is not read a second time.
TEST_F(ClientsList, RefreshShowsTheSelectedUserFromTheListItBrings)
{
    Refresh({"alice", "bob"});
    Select(1);
    m_routes.m_lstCalls.clear();
    m_routes.m_nListReads = 0;
    // A copy that differs from the registry in one number. A 7 in the logged details can only come
    // from the list passed in, a 0 only from the registry.
    UserSnapshots vecUsers = m_routes.m_vecClients;
    vecUsers[1].m_nMessageCount = 7;
    m_routes.m_bRunning = false; // the registry would give nothing
    m_view.RefreshUsers(vecUsers);
    EXPECT_EQ(m_routes.m_lstCalls, (QStringList{"clear", "details 10.0.0.2 1002 7", "messages 0"}));
    EXPECT_EQ(m_routes.m_nListReads, 0);

    // A click reads the registry at that moment.
    m_routes.m_bRunning = true;
    m_routes.m_lstCalls.clear();
    m_view.ShowSelectedUser();
    EXPECT_EQ(m_routes.m_lstCalls, (QStringList{"details 10.0.0.2 1002 0", "messages 0"}));
    // One read serves both calls: details and messages come from the same look at the registry.
    EXPECT_EQ(m_routes.m_nListReads, 1);
}

TEST_F(ClientsList, RowsAreCopiesThatOutliveTheRegistryEntries)
{
    Refresh({"bob", "alice"});
    m_routes.m_vecClients.clear(); // the registry frees its entries
    // Names were added as bob, alice; the rows come out sorted.
    EXPECT_EQ(Rows(), (QStringList{"alice", "bob"}));
    Select(0);
    m_view.ShowSelectedUser(); // looks the name up in the (now empty) registry: nothing shown
    EXPECT_TRUE(m_routes.m_lstCalls.filter(QStringLiteral("details")).isEmpty());
}

TEST_F(ClientsList, HeaderClickFlipsTheOrder)
{
    // "Bob" and "bob" are equal without regard to case, so the case-sensitive comparison decides
    // and the capital comes first. The empty name sorts before all others. Turning the order
    // reverses the tie as well, not just the groups.
    Refresh({"carol", "Bob", "", "alice", "bob"});
    EXPECT_EQ(Rows(), (QStringList{"", "alice", "Bob", "bob", "carol"}));

    // The view has to be shown before the header is measured and clicked, as the click goes to a
    // real position in it.
    ShowView(m_view);
    QHeaderView* pHeader = m_view.horizontalHeader();
    // Ten pixels into the section, clear of its borders, where a header can take a press for the
    // start of a resize.
    const QPoint ptHeader(pHeader->sectionViewportPosition(0) + 10, pHeader->height() / 2);
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, ptHeader);
    EXPECT_FALSE(m_view.IsSortAscending());
    EXPECT_EQ(Rows(), (QStringList{"carol", "bob", "Bob", "alice", ""}));

    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, ptHeader);
    EXPECT_TRUE(m_view.IsSortAscending());
    EXPECT_EQ(Rows(), (QStringList{"", "alice", "Bob", "bob", "carol"}));
}

TEST_F(ClientsList, AccentedNamesSortAmongTheOthers)
{
    // By byte value both accented letters, 0xC9 and 0xE9, would come after every plain letter, as
    // "z" is 0x7A. Language rules put them with the e's, between Bob and Zack, and the second
    // letter then places Élodie before émile.
    Refresh({"zo\xE9", "\xC9lodie", "alice", "Zack", "\xE9mile", "Bob"}); // Windows-1252
    EXPECT_EQ(Rows(), (QStringList{"alice", "Bob", QStringLiteral(u"Élodie"),
                                   QStringLiteral(u"émile"), "Zack", QStringLiteral(u"zoé")}));
}

// The order is the caseless comparison of the desktop's language with the case-sensitive one
// breaking ties, for every character a name can hold, in both directions.
TEST_F(ClientsList, OrderIsTheCaselessCollationThenTheCaseSensitiveOne)
{
    QList<QByteArray> lstNames;
    // Each character is tried alone, after another letter and between two letters, since collation
    // may weigh it differently by position. That gives 223 characters and 669 names.
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c == 0x7F)
            continue;
        const char ch = static_cast<char>(c);
        lstNames << QByteArray(1, ch) << QByteArray("a") + ch << QByteArray("A") + ch + "b";
    }
    QStringList lstExpected;
    for (const QByteArray& strName : lstNames)
        lstExpected << CodePage::ToUnicode(strName);
    // The C locale carries no language rules to collate by, so under it the expected order is that
    // of English.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The second comparison leaves no two different names equal. The expected order is thus fully
    // fixed, and reversing the list below gives the exact descending order.
    std::stable_sort(lstExpected.begin(), lstExpected.end(),
                     [&](const QString& strLeft, const QString& strRight) {
                         const int nOrder = collator.compare(strLeft, strRight);
                         return nOrder != 0 ? nOrder < 0 : strLeft < strRight;
                     });

    Refresh(lstNames);
    EXPECT_EQ(Rows(), lstExpected);
    // A header click sorts the rows again only while the routes report a running server; without
    // this the rows would stay as they are.
    m_routes.m_bRunning = true;
    m_view.OnHeaderClicked();
    std::reverse(lstExpected.begin(), lstExpected.end());
    EXPECT_EQ(Rows(), lstExpected);
}

TEST_F(ClientsList, HeaderClickWhileStoppedOnlyChangesTheNextRefresh)
{
    Refresh({"alice", "bob"});
    // While stopped, the click changes the stored direction but leaves the rows alone.
    m_routes.m_bRunning = false;
    m_view.OnHeaderClicked();
    EXPECT_FALSE(m_view.IsSortAscending());
    EXPECT_EQ(Rows(), (QStringList{"alice", "bob"}));

    // The refresh gets its users as an argument, so it works while stopped and applies the
    // direction set before.
    m_view.RefreshUsers(m_routes.m_vecClients);
    EXPECT_EQ(Rows(), (QStringList{"bob", "alice"}));
}

TEST_F(ClientsList, AvatarFollowsTheIconIndex)
{
    struct SCase
    {
        int m_nIcon;
        int m_nImageId; // 0: no image
    };
    // The image id is 149 plus the icon index, for 0 to 9 only: 3 gives 152 and 9 gives 158.
    // Without the upper limit an index of 10 would give 159, which the message history uses for
    // its time column.
    const SCase arrCases[] = {{0, 149}, {3, 152}, {9, 158}, {10, 0}, {-1, 0}, {1000, 0}};
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_nIcon);
        m_routes.m_vecClients.clear();
        m_routes.AddUser("ann", test.m_nIcon);
        m_view.RefreshUsers(m_routes.m_vecClients);
        const QModelIndex index = m_view.model()->index(0, 0);
        EXPECT_EQ(index.data().toString(), QStringLiteral("ann"));
        const QVariant image = index.data(Qt::DecorationRole);
        if (test.m_nImageId == 0) {
            // An index out of range gives an invalid variant, not an id of 0, so the cell has no
            // picture at all.
            EXPECT_FALSE(index.data(CClientsListModel::ImageIdRole).isValid());
            EXPECT_FALSE(image.isValid());
        } else {
            EXPECT_EQ(index.data(CClientsListModel::ImageIdRole).toInt(), test.m_nImageId);
            ASSERT_TRUE(image.isValid());
            EXPECT_EQ(image.value<QIcon>().cacheKey(), m_icons.CacheKey(test.m_nImageId));
        }
    }
}

TEST_F(ClientsList, LeftClickShowsTheClickedUserAndRightClickOnlySelects)
{
    // One message for alice and two for bob, so the count in the logged calls also tells whose
    // history was shown.
    m_routes.AddUser("alice", 0, 1001, {"03/15/2010 14:20:05;hello all"});
    m_routes.AddUser("bob", 1, 1002, {"03/15/2010 14:20:05;one", "03/15/2010 14:20:06;two"});
    m_view.RefreshUsers(m_routes.m_vecClients);
    ShowView(m_view);
    // The refresh has logged a "clear" of its own, which must not count as an effect of the
    // clicks.
    m_routes.m_lstCalls.clear();

    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(m_view.GetSelectedUserName(), QByteArray("bob"));
    // A click does not log a "clear" first, unlike a refresh.
    EXPECT_EQ(m_routes.m_lstCalls, (QStringList{"details 10.0.0.2 1002 2", "messages 2"}));

    m_routes.m_lstCalls.clear();
    // The selection moves to alice while the other views go on showing bob.
    QTest::mouseClick(m_view.viewport(), Qt::RightButton, {}, RowCentre(0));
    EXPECT_EQ(m_view.GetSelectedUserName(), QByteArray("alice"));
    EXPECT_TRUE(m_routes.m_lstCalls.isEmpty());

    // Empty space below the rows: the selection goes, the other views keep what they show.
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, QPoint(20, 250));
    EXPECT_EQ(m_view.SelectedRow(), -1);
    EXPECT_TRUE(m_routes.m_lstCalls.isEmpty());
}

TEST_F(ClientsList, ClickOnAnUnnamedOrUnknownUserShowsNothing)
{
    Refresh({"", "bob"});
    // The unnamed user sorts first and is row 0. Row 1 is bob, whose row outlasts his registry
    // entry, so the lookup by name finds nobody.
    for (const int nRow : {0, 1}) {
        SCOPED_TRACE(nRow);
        Select(nRow);
        if (nRow == 1)
            m_routes.RemoveUser("bob"); // left since the last refresh
        m_routes.m_lstCalls.clear();
        m_view.ShowSelectedUser();
        EXPECT_TRUE(m_routes.m_lstCalls.isEmpty());
    }
}

TEST_F(ClientsList, ContextMenuOpensOnlyOverTheSelectedRow)
{
    Refresh({"alice", "bob", "carol"});
    ShowView(m_view);
    QStringList lstShown;
    // Takes the place of the real pop-up, which would wait for the operator. It notes each entry
    // as its text followed by 1 or 0 for enabled.
    m_view.m_fnPopupMenu = [&](QMenu& menu, const QPoint&) {
        for (const QAction* pAction : menu.actions())
            lstShown << QStringLiteral("%1 %2").arg(pAction->text()).arg(pAction->isEnabled());
    };
    struct SCase
    {
        const char* m_pszName;
        int m_nSelected; // -1: none
        QPoint m_ptGlobal;
        bool m_bShown;
    };
    // The positions are worked out here, so the view must already be shown. The case right of the
    // column lies at the height of the selected row but at x 300, outside the 130 pixel column:
    // the point has to hit the cell itself, not merely its row.
    const SCase arrCases[] = {
        {"over the selected row", 1, GlobalRowCentre(1), true},
        {"over another row", 1, GlobalRowCentre(0), false},
        {"below the rows", 1, m_view.viewport()->mapToGlobal(QPoint(20, 250)), false},
        {"right of the column", 1, m_view.viewport()->mapToGlobal(QPoint(300, RowCentre(1).y())),
         false},
        {"nothing selected", -1, GlobalRowCentre(1), false},
    };
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_pszName);
        lstShown.clear();
        if (test.m_nSelected >= 0)
            Select(test.m_nSelected);
        else
            m_view.clearSelection();
        m_view.OnContextMenu(test.m_ptGlobal);
        if (test.m_bShown)
            EXPECT_EQ(lstShown, (QStringList{"&Send private message 1", "&Kick user 1"}));
        else
            EXPECT_TRUE(lstShown.isEmpty());
    }
}

TEST_F(ClientsList, ContextMenuOnAnEmptyListOpensNothing)
{
    bool bShown = false;
    // With no rows there is nothing under the pointer that could be the selected row, so the hook
    // must not run.
    m_view.m_fnPopupMenu = [&](QMenu&, const QPoint&) { bShown = true; };
    ShowView(m_view);
    m_view.OnContextMenu(m_view.viewport()->mapToGlobal(QPoint(10, 5)));
    EXPECT_FALSE(bShown);
}

TEST_F(ClientsList, KickAsksFirstAndKicksOnlyOnYes)
{
    for (const bool bYes : {true, false}) {
        SCOPED_TRACE(bYes ? "Yes" : "No");
        Refresh({"alice", "bob"});
        Select(1);
        m_routes.m_lstKicked.clear();
        QStringList lstAsked;
        // Answers in place of the message box and keeps the question, so that both the wording and
        // the number of questions can be compared.
        m_view.m_fnConfirmKick = [&](const QString& strQuestion) {
            lstAsked << strQuestion;
            return bYes;
        };
        m_view.OnKickUser();
        EXPECT_EQ(lstAsked, QStringList{"Are you sure to kick bob?"});
        EXPECT_EQ(m_routes.m_lstKicked, bYes ? QByteArrayList{"bob"} : QByteArrayList{});
    }
}

TEST_F(ClientsList, MenuCommandsReachTheRightClickedUser)
{
    Refresh({"alice", "bob"});
    ShowView(m_view);
    m_view.m_fnConfirmKick = [](const QString&) { return true; };
    m_view.m_fnAskMessage = [] { return std::optional<QString>(QStringLiteral("hi")); };
    // The casts give both ids one type, which the braced list needs for its element type to be
    // deduced.
    for (const int nCommand : {int(ID_KICK_USER), int(ID_SEND_PRIVATE)}) {
        SCOPED_TRACE(nCommand);
        // Picks the entry by the command id in its data, so neither its text nor its place in the
        // menu matters.
        m_view.m_fnPopupMenu = [&](QMenu& menu, const QPoint&) {
            for (QAction* pAction : menu.actions()) {
                if (pAction->data().toInt() == nCommand)
                    pAction->trigger();
            }
        };
        // The right click has to come first: it selects alice, and the menu opens only over the
        // selected row.
        QTest::mouseClick(m_view.viewport(), Qt::RightButton, {}, RowCentre(0));
        m_view.OnContextMenu(GlobalRowCentre(0));
    }
    // The loop opens the menu twice and triggers one entry each time, so one kick and one message
    // show that each entry reaches its own command.
    EXPECT_EQ(m_routes.m_lstKicked, QByteArrayList{"alice"});
    ASSERT_EQ(m_routes.m_vecSent.size(), 1u);
    EXPECT_EQ(m_routes.m_vecSent[0].first, QByteArray("alice"));
    EXPECT_EQ(m_routes.m_vecSent[0].second, QByteArray("hi"));
}

TEST_F(ClientsList, PrivateMessageGoesOutAsTyped)
{
    struct SCase
    {
        const char* m_pszName;
        // No value means the dialog was closed and nothing is sent. A null string is still an
        // answer, and goes out as an empty message.
        std::optional<QString> m_strAnswer;
        bool m_bSent;
        QByteArray m_strWire;
    };
    // The text goes out as one Windows-1252 byte per character, é as 0xE9 and € as 0x80, and a
    // semicolon passes through unchanged.
    const SCase arrCases[] = {
        {"Send", QStringLiteral("see you; later"), true, "see you; later"},
        {"Send with an empty text", QString(), true, ""},
        {"Windows-1252 on the wire", QStringLiteral("caf\u00e9 \u20ac"), true, "caf\xe9 \x80"},
        {"Close", std::nullopt, false, ""},
    };
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_pszName);
        Refresh({"alice", "bob"});
        Select(1);
        m_routes.m_vecSent.clear();
        m_view.m_fnAskMessage = [&] { return test.m_strAnswer; };
        m_view.OnSendPrivateMessage();
        if (!test.m_bSent) {
            EXPECT_TRUE(m_routes.m_vecSent.empty());
            continue;
        }
        // Stops the test here if nothing was sent, as the lines below index into the vector.
        ASSERT_EQ(m_routes.m_vecSent.size(), 1u);
        EXPECT_EQ(m_routes.m_vecSent[0].first, QByteArray("bob"));
        EXPECT_EQ(m_routes.m_vecSent[0].second, test.m_strWire);
    }
}

TEST_F(ClientsList, CommandsWithoutANamedSelectionDoNothing)
{
    Refresh({"", "bob"});
    bool bAsked = false;
    // The assignment also yields the answer true, so a question asked by mistake would be followed
    // by a kick that the checks below see too.
    m_view.m_fnConfirmKick = [&](const QString&) { return bAsked = true; };
    m_view.m_fnAskMessage = [&] {
        bAsked = true;
        return std::optional<QString>(QStringLiteral("x"));
    };
    // -1 stands for no selection, 0 for the row of the unnamed user.
    for (const int nRow : {-1, 0}) {
        SCOPED_TRACE(nRow);
        if (nRow >= 0)
            Select(nRow);
        else
            m_view.clearSelection();
        m_view.OnKickUser();
        m_view.OnSendPrivateMessage();
    }
    EXPECT_FALSE(bAsked);
    EXPECT_TRUE(m_routes.m_lstKicked.isEmpty());
    EXPECT_TRUE(m_routes.m_vecSent.empty());
}

TEST_F(ClientsList, TitleAndKickQuestionFollowTheLanguage)
{
    const std::unique_ptr<CResourceModule> pOther = CResourceModule::Load(
        QStringLiteral(TEST_USERS_MODULE_FILE), QStringLiteral(":/module/userstest"));
    ASSERT_NE(pOther, nullptr);
    Refresh({"bob"});
    Select(0);
    // Switched after the row is there and selected, so the question below shows that its text is
    // looked up when it is asked, not when the view is built.
    CResourceModule::SetCurrent(pOther.get());
    m_view.ReloadTitles();
    EXPECT_EQ(m_view.ColumnTitles(), QStringList{"Utilisateurs"});
    QString strAsked;
    m_view.m_fnConfirmKick = [&](const QString& strQuestion) {
        strAsked = strQuestion;
        // Declines, as only the wording matters here.
        return false;
    };
    m_view.OnKickUser();
    EXPECT_EQ(strAsked, QStringLiteral("Expulser bob ?"));
    EXPECT_EQ(Rows(), QStringList{"bob"});
}

// The three views wired together as the frame wires them.
TEST(ClientsTab, JoiningUserAboveTheSelectionIsShownInTheOtherViews)
{
    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    CFakeRoutes routes;
    CClientsListView users;
    CClientInfosView infos;
    CClientMessagesView messages(settings);
    // A fixed clock makes the session time the same on every run: 00:01:05 is 65 seconds, counted
    // from a start at 1000000.
    infos.m_fnNow = [] { return std::time_t{1000065}; };
    // Lets the fake routes pass their calls on to the real views, so the checks below read what
    // those views show.
    routes.m_pInfos = &infos;
    routes.m_pMessages = &messages;
    users.SetRoutes(&routes);
    // Nobody picked yet: the history is about no one.
    EXPECT_TRUE(users.GetSelectedUserName().isEmpty());

    routes.AddUser("alice", 0, 1001);
    routes.AddUser("carol", 2, 1003, {"03/15/2010 14:20:05;carol here"});
    routes.AddUser("dave", 3, 1004);
    users.RefreshUsers(routes.m_vecClients);
    // The rows are alice, carol, dave, so row 1 is carol.
    users.selectionModel()->setCurrentIndex(users.model()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    users.ShowSelectedUser();
    EXPECT_EQ(messages.RowTexts(), (QList<QStringList>{{"03/15/2010 14:20:05", "carol here"}}));

    // Bob sorts between alice and carol and takes over the selected row 1, so his data replaces
    // carol's without a click. His second entry has no text: it counts in the total of 2 but gives
    // no row in the history.
    routes.AddUser("bob", 1, 1002, {"03/15/2010 14:21:00;hi", "03/15/2010 14:21:05;"});
    users.RefreshUsers(routes.m_vecClients);
    EXPECT_EQ(users.GetSelectedUserName(), QByteArray("bob"));
    EXPECT_EQ(infos.GetUserDetailsText(),
              QStringLiteral("User IP:10.0.0.2, Port:1002, Total messages:2, "
                             "Session time:0 Days, 00:01:05"));
    EXPECT_EQ(messages.RowTexts(), (QList<QStringList>{{"03/15/2010 14:21:00", "hi"}}));

    // The last user leaves: both other views are empty.
    routes.m_vecClients.clear();
    users.RefreshUsers(routes.m_vecClients);
    EXPECT_FALSE(infos.HasRows());
    EXPECT_FALSE(messages.HasRows());
    EXPECT_TRUE(users.GetSelectedUserName().isEmpty());
}

} // namespace
