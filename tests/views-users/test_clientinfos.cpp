// The user details view: the session-time format, the one row and its pictures, the
// one-second rhythm, the summary line and read-only clicks.

#include "UsersTestHelpers.h"
#include "platform/CResourceModule.h"
#include "views/CClientInfosView.h"
#include "views/CColumnFitter.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString kEnglishPattern = QStringLiteral("%D Days, %H:%M:%S");

// Each field is the remainder left by the larger one: 93784 - 86400 leaves 7384 s, which is 2 h, 3
// min and 4 s. For negative times the sign stays on every non-zero part and counts toward the
// two-character width: -65 gives -1 min and -5 s, shown as 00:-1:-5.
TEST(SessionTimeFormat, EnglishPattern)
{
    struct SCase
    {
        qint64 m_nSeconds;
        const char* m_pszText;
    };
    const SCase arrCases[] = {
        {0, "0 Days, 00:00:00"},
        {59, "0 Days, 00:00:59"},
        {65, "0 Days, 00:01:05"},
        {3600, "0 Days, 01:00:00"},
        {86399, "0 Days, 23:59:59"},
        {86401, "1 Days, 00:00:01"},
        {90000, "1 Days, 01:00:00"},
        {93784, "1 Days, 02:03:04"},
        {3 * 86400, "3 Days, 00:00:00"},
        {1000 * 86400 + 7, "1000 Days, 00:00:07"},
        // A clock set back behind the connect time: every part truncates toward zero.
        {-5, "0 Days, 00:00:-5"},
        {-59, "0 Days, 00:00:-59"},
        {-65, "0 Days, 00:-1:-5"},
        {-3600, "0 Days, -1:00:00"},
        {-3725, "0 Days, -1:-2:-5"},
        {-86400, "-1 Days, 00:00:00"},
        {-90061, "-1 Days, -1:-1:-1"},
    };
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_nSeconds);
        EXPECT_EQ(CClientInfosView::FormatSessionTime(kEnglishPattern, test.m_nSeconds),
                  QString::fromLatin1(test.m_pszText));
    }
}

// Days are not padded, the other fields are. A doubled percent sign gives one, an unknown letter
// such as x stays while its percent sign goes, and a lone percent sign at the end is dropped.
TEST(SessionTimeFormat, OtherPatterns)
{
    struct SCase
    {
        const char* m_pszPattern;
        const char* m_pszText;
    };
    // 93784 s = 1 day, 2 h, 3 min, 4 s.
    const SCase arrCases[] = {
        {"%S/%M/%H/%D", "04/03/02/1"}, {"100%% %D", "100% 1"}, {"%x%D%Y", "x1Y"},
        {"no fields", "no fields"},    {"end %", "end "},      {"", ""},
    };
    for (const SCase& test : arrCases) {
        SCOPED_TRACE(test.m_pszPattern);
        EXPECT_EQ(
            CClientInfosView::FormatSessionTime(QString::fromLatin1(test.m_pszPattern), 93784),
            QString::fromLatin1(test.m_pszText));
    }
}

// Fixture with a clock the tests set by hand, so the session times are exact and no test waits for
// real seconds.
class ClientInfos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reads m_tNow at the time of the call, so a test moves the clock by changing the member.
        m_view.m_fnNow = [this] { return m_tNow; };
    }
    // The current module is shared by all tests in the process; without the reset, one set by a
    // test would still be current for the next, although its owner is gone.
    void TearDown() override { CResourceModule::SetCurrent(nullptr); }

    // An empty view gives an empty list, on which value(3) yields an empty string instead of
    // failing.
    QStringList Row() const
    {
        const QList<QStringList> lstRows = m_view.RowTexts();
        return lstRows.isEmpty() ? QStringList() : lstRows.front();
    }

    // Must stay above m_view, whose initialiser calls Provider() on it; members are built in the
    // order they are declared.
    CFakeIcons m_icons;
    CClientInfosView m_view{m_icons.Provider()};
    // 65 s after the connect time 1000000 that most tests pass, hence the 00:01:05 they expect.
    std::time_t m_tNow = 1000065;
};

TEST_F(ClientInfos, ColumnsTitlesWidthsAndAlignment)
{
    EXPECT_EQ(m_view.ColumnTitles(),
              (QStringList{"User IP", "Port", "Total messages", "Session time"}));
    const int arrWidths[] = {110, 60, 110, 130};
    const Qt::Alignment arrAlign[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                      Qt::AlignHCenter};
    // Alignment is read from row 0, so a row has to exist first.
    m_view.ShowUserDetails("1.2.3.4", "1", "0", m_tNow);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        // Widened only where this font needs more for the heading or the session time.
        EXPECT_EQ(m_view.horizontalHeader()->sectionSize(c),
                  std::max(arrWidths[c], m_view.ColumnFitter()->NeededWidth(c)));
        const auto align =
            m_view.model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The mask removes the vertical flags, leaving just the horizontal part to compare.
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, arrAlign[c]);
    }
    EXPECT_FALSE(m_view.horizontalHeader()->sectionsClickable());
}

TEST_F(ClientInfos, ShowsOneRowWithItsPictures)
{
    m_view.ShowUserDetails("192.168.0.7", "1038", "12", 1000000);
    EXPECT_EQ(Row(), (QStringList{"192.168.0.7", "1038", "12", "0 Days, 00:01:05"}));
    const int arrImages[] = {163, 161, 164, 162};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const QModelIndex index = m_view.model()->index(0, c);
        EXPECT_EQ(index.data(CClientInfosModel::ImageIdRole).toInt(), arrImages[c]);
        // QIcon has no equality operator; equal cache keys show that the cell holds the provider's
        // icon.
        EXPECT_EQ(index.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                  m_icons.CacheKey(arrImages[c]));
    }
    EXPECT_TRUE(m_view.IsTimerRunning());

    // Another user replaces the row; the texts are shown as given.
    m_view.ShowUserDetails("fe80::1", "x", "", 1000070);
    EXPECT_EQ(m_view.model()->rowCount(), 1);
    // The connect time 1000070 lies 5 s after the clock's 1000065, so the session time is
    // negative.
    EXPECT_EQ(Row(), (QStringList{"fe80::1", "x", "", "0 Days, 00:00:-5"}));
}

TEST_F(ClientInfos, SessionTimeCountsUpPerTickAndIsRemeasuredOnTheNextPick)
{
    m_view.ShowUserDetails("10.0.0.1", "1001", "0", 1000000);
    // Ticks are called by hand and no event loop runs here, so the view's own timer can't add to
    // them: 65 + 3 = 68 s.
    for (int i = 0; i < 3; ++i)
        m_view.OnTimer();
    EXPECT_EQ(Row().value(3), QStringLiteral("0 Days, 00:01:08"));

    // Ticks advance on their own; the clock is read again only when the user is picked.
    m_tNow += 100;
    // The clock is 100 s further on, yet the tick adds one second: 69 s, not 169.
    m_view.OnTimer();
    EXPECT_EQ(Row().value(3), QStringLiteral("0 Days, 00:01:09"));
    m_view.ShowUserDetails("10.0.0.1", "1001", "0", 1000000);
    // Picking the user again measures from the clock: 1000165 - 1000000 = 165 s, or 2 min 45 s.
    EXPECT_EQ(Row().value(3), QStringLiteral("0 Days, 00:02:45"));
}

TEST_F(ClientInfos, ClearedViewStaysEmptyThroughTicks)
{
    m_view.ShowUserDetails("10.0.0.1", "1001", "3", 1000000);
    m_view.DeleteAllItems();
    EXPECT_FALSE(m_view.HasRows());
    EXPECT_FALSE(m_view.IsTimerRunning());
    // A tick that arrives after clearing must not bring the row back.
    m_view.OnTimer();
    EXPECT_FALSE(m_view.HasRows());
    EXPECT_TRUE(m_view.RowTexts().isEmpty());
}

TEST_F(ClientInfos, DetailsTextJoinsTitlesAndCells)
{
    // With no row the titles are still listed, each followed by an empty value.
    EXPECT_EQ(m_view.GetUserDetailsText(),
              QStringLiteral("User IP:, Port:, Total messages:, Session time:"));
    m_view.ShowUserDetails("192.168.0.7", "1038", "12", 1000000);
    EXPECT_EQ(m_view.GetUserDetailsText(),
              QStringLiteral("User IP:192.168.0.7, Port:1038, Total messages:12, "
                             "Session time:0 Days, 00:01:05"));
}

TEST_F(ClientInfos, LanguageSwitchRetitlesAndTheNextTickUsesTheNewPattern)
{
    const std::unique_ptr<CResourceModule> pOther = CResourceModule::Load(
        QStringLiteral(TEST_USERS_MODULE_FILE), QStringLiteral(":/module/userstest"));
    ASSERT_NE(pOther, nullptr);
    m_view.ShowUserDetails("10.0.0.1", "1001", "4", 1000000);
    // Has to come before ReloadTitles, which takes the titles from the current module.
    CResourceModule::SetCurrent(pOther.get());
    m_view.ReloadTitles();
    EXPECT_EQ(m_view.ColumnTitles(),
              (QStringList{"IP", "Port TCP", "Messages", QStringLiteral("Dur\u00e9e")}));
    // Reloading changes the headings alone; the cell keeps its old text until a tick formats it
    // again.
    EXPECT_EQ(Row().value(3), QStringLiteral("0 Days, 00:01:05"));
    m_view.OnTimer();
    // The tick moves 65 s to 66 s and writes them with the new module's pattern, so the count
    // carries on across the switch.
    EXPECT_EQ(m_view.GetUserDetailsText(),
              QStringLiteral("IP:10.0.0.1, Port TCP:1001, Messages:4, Dur\u00e9e:0j 00h01m06s %"));
}

TEST_F(ClientInfos, ClicksNeitherSelectNorFocusTheRow)
{
    m_view.ShowUserDetails("10.0.0.1", "1001", "0", 1000000);
    // The cell has a usable rectangle only once the view is laid out; the clicks below are aimed
    // at its centre.
    ShowView(m_view);
    const QPoint ptCell = m_view.visualRect(m_view.model()->index(0, 1)).center();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button);
        QTest::mouseClick(m_view.viewport(), button, {}, ptCell);
        EXPECT_FALSE(m_view.selectionModel()->hasSelection());
        // A current index would draw a focus frame even without a selection, so both are checked.
        EXPECT_FALSE(m_view.selectionModel()->currentIndex().isValid());
    }
}

} // namespace
