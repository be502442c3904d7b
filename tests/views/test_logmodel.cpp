// The log model: row order, coalesced insertion, clearing and the image choice of both logs.

#include "TestHelpers.h"
#include "platform/CSettingsStore.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks how CLogModel queues, inserts, bounds and clears log entries and which image it picks for
// a cell. AddEntry only queues; NextTurn or Flush then puts the whole queue in at the top, newest
// first, and CInsertRecorder notes the inserted row range. Text reads a cell as converted for
// display, while Entry gives back the stored bytes. The icon tests hand the models a CFakeIcons
// provider, which records the ids asked for and identifies a picture by its cache key.
QString Text(const CLogModel& model, int nRow, int nColumn)
{
    return model.data(model.index(nRow, nColumn)).toString();
}

TEST(LogModel, NewestEntryIsRowZeroAndTextsAreShownFromWindows1252)
{
    CLogModel model(CServerComView::Images());
    model.AddEntry(MakeEntry("Server", -1, "first", "01/02/2026 03:04:05"));
    NextTurn();
    // Byte E9 is é in Latin-1 too, but 80 is the euro sign only in Windows-1252, so the second
    // text tells the two decodings apart. MakeEntry without a time gives the 12/24/2026 one
    // expected for row 0.
    model.AddEntry(MakeEntry("Ren\xE9", 4, "price \x80 5"));
    NextTurn();

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Text(model, 0, CLogModel::ColumnTime), QStringLiteral("12/24/2026 10:00:00"));
    EXPECT_EQ(Text(model, 0, CLogModel::ColumnFrom), QStringLiteral(u"René"));
    EXPECT_EQ(Text(model, 0, CLogModel::ColumnMessage), QStringLiteral(u"price € 5"));
    EXPECT_EQ(Text(model, 1, CLogModel::ColumnTime), QStringLiteral("01/02/2026 03:04:05"));
    EXPECT_EQ(Text(model, 1, CLogModel::ColumnFrom), QStringLiteral("Server"));
    EXPECT_EQ(Text(model, 1, CLogModel::ColumnMessage), QStringLiteral("first"));

    // The stored bytes come back unchanged, for the text export.
    const SLogEntry entry = model.Entry(0);
    EXPECT_EQ(entry.m_strTime, QByteArray("12/24/2026 10:00:00"));
    EXPECT_EQ(entry.m_strName, QByteArray("Ren\xE9"));
    EXPECT_EQ(entry.m_nIcon, 4);
    EXPECT_EQ(entry.m_strText, QByteArray("price \x80 5"));
    EXPECT_EQ(model.Entry(2).m_strText, QByteArray()); // past the end: empty, no crash
}

TEST(LogModel, EmptyTextsMakeAnEmptyRow)
{
    CLogModel model(CClientsComView::Images());
    model.AddEntry(SLogEntry{});
    model.AddEntry(MakeEntry("", 0, "", ""));
    NextTurn();
    // The count is asserted first because an invalid value also converts to an empty string, so a
    // missing row could pass the checks below.
    ASSERT_EQ(model.rowCount(), 2);
    for (int c = 0; c < CLogModel::ColumnCount; ++c)
        EXPECT_TRUE(Text(model, 0, c).isEmpty());
}

TEST(LogModel, EntriesOfOneTurnAreInsertedTogetherNewestFirst)
{
    CLogModel model(CServerComView::Images());
    CInsertRecorder recorder(model);
    model.AddEntry(MakeEntry("a", 0, "1"));
    NextTurn();
    // The first entry gives the model a row to insert above; its record is dropped so that only
    // the batch counts below.
    recorder.m_arrInserts.clear();

    for (const char* psz : {"2", "3", "4", "5"})
        model.AddEntry(MakeEntry("a", 0, psz));
    // Queued only: the view sees nothing yet, but Save As and Print count the entries.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.HasEntries());
    NextTurn();

    // First and last row of one inserted range: four queued entries take rows 0 to 3 and push "1"
    // down to row 4.
    const std::vector<std::pair<int, int>> expected = {{0, 3}};
    EXPECT_EQ(recorder.m_arrInserts, expected);
    ASSERT_EQ(model.rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Text(model, r, CLogModel::ColumnMessage), QString::number(5 - r)) << r;

    NextTurn(); // nothing queued: no further insertion
    EXPECT_EQ(recorder.m_arrInserts, expected);
}

TEST(LogModel, FlushInsertsQueuedEntriesAtOnce)
{
    CLogModel model(CServerComView::Images());
    CInsertRecorder recorder(model);
    model.AddEntry(MakeEntry("a", 0, "1"));
    model.AddEntry(MakeEntry("a", 0, "2"));
    model.Flush();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Text(model, 0, CLogModel::ColumnMessage), QStringLiteral("2"));
    // Entries put in by Flush must not be inserted again by the next turn; a second range in the
    // recorder would show it.
    NextTurn();
    EXPECT_EQ(recorder.m_arrInserts.size(), 1u);
}

TEST(LogModel, FloodOfEntriesIsKeptInOrderWithFewInsertions)
{
    constexpr int kEntries = 100000;
    CLogModel model(CClientsComView::Images());
    CInsertRecorder recorder(model);
    for (int i = 0; i < kEntries; ++i)
        model.AddEntry(MakeEntry("flooder", i % 10, QByteArray::number(i)));
    NextTurn();

    ASSERT_EQ(model.rowCount(), kEntries);
    const std::vector<std::pair<int, int>> expected = {{0, kEntries - 1}};
    EXPECT_EQ(recorder.m_arrInserts, expected);
    // Row 0 holds the last entry, 99999, and row 99999 the first, 0. The ASSERTs stop at the first
    // wrong row instead of reporting up to 100000 of them.
    for (int r = 0; r < kEntries; ++r) {
        const SLogEntry entry = model.Entry(r);
        const int i = kEntries - 1 - r;
        ASSERT_EQ(entry.m_strText, QByteArray::number(i)) << r;
        ASSERT_EQ(entry.m_nIcon, i % 10) << r;
    }

    // A second flood goes on top of the first one, again in one insertion.
    for (int i = 0; i < kEntries; ++i)
        model.AddEntry(MakeEntry("flooder", 0, "again " + QByteArray::number(i)));
    NextTurn();
    // Two floods make 200000 rows, exactly the default bound that the last test checks, so nothing
    // is dropped; a larger kEntries would lose the oldest rows and fail here.
    ASSERT_EQ(model.rowCount(), 2 * kEntries);
    EXPECT_EQ(recorder.m_arrInserts.size(), 2u);
    EXPECT_EQ(model.Entry(0).m_strText, QByteArray("again 99999"));
    EXPECT_EQ(model.Entry(kEntries - 1).m_strText, QByteArray("again 0"));
    EXPECT_EQ(model.Entry(kEntries).m_strText, QByteArray("99999"));
    EXPECT_EQ(model.Entry(2 * kEntries - 1).m_strText, QByteArray("0"));
}

TEST(LogModel, DeleteAllItemsDropsRowsAndQueuedEntries)
{
    CLogModel model(CServerComView::Images());
    CInsertRecorder recorder(model);
    model.AddEntry(MakeEntry("a", 0, "old"));
    NextTurn();
    model.AddEntry(MakeEntry("a", 0, "queued"));
    // One row is in and one entry is still queued. Clearing has to empty both, or the queued line
    // would turn up in the emptied log a turn later.
    model.DeleteAllItems();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.HasEntries());
    NextTurn();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(recorder.m_arrInserts.size(), 1u); // the queued entry never arrives

    model.DeleteAllItems(); // already empty
    model.AddEntry(MakeEntry("Server", -1, "started"));
    NextTurn();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Text(model, 0, CLogModel::ColumnMessage), QStringLiteral("started"));
}

TEST(LogModel, TitlesAndCellsAreLeftAlignedAndReadOnly)
{
    CLogModel model(CServerComView::Images());
    const char* titles[] = {"Time", "From", "Message"};
    for (int c = 0; c < CLogModel::ColumnCount; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(titles[c]));
        // The mask leaves only the horizontal part; the vertical alignment may be anything.
        EXPECT_EQ(
            model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
    }
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal).isValid());
    model.AddEntry(MakeEntry("a", 0, "x"));
    NextTurn();
    for (int c = 0; c < CLogModel::ColumnCount; ++c) {
        const QModelIndex index = model.index(0, c);
        EXPECT_FALSE(model.flags(index) & Qt::ItemIsEditable);
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable);
        EXPECT_EQ(model.data(index, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft);
    }
}

// Which icon each log shows in the From column for an entry's icon index. The index is used
// as it comes: the clients log has no special case for -1, and a position outside the image
// list shows no image (0 below).
struct SImageCase
{
    bool m_bServerLog;
    int m_nIcon;
    int m_nFromIconId;
};

// The results follow from the lists in ImageListsAreLoadedInTheirOrder. The server list has three
// ids before 149, so the position is the index + 3: 0 gives 149, -1 gives position 2 (132), -3
// gives position 0 (159), and -4 falls before the start. The clients list has only two, so -1
// gives position 1 (160) and -3 is already outside. For INT_MAX adding the offset would overflow
// an int, yet the result must still be no image.
constexpr SImageCase kImageCases[] = {
    {true, -1, 132}, {true, 0, 149},  {true, 9, 158},      {true, 10, 0},       {true, -2, 160},
    {true, -3, 159}, {true, -4, 0},   {true, -5, 0},       {true, INT_MAX, 0},  {true, INT_MIN, 0},
    {false, 0, 149}, {false, 9, 158}, {false, 10, 0},      {false, -1, 160},    {false, -2, 159},
    {false, -3, 0},  {false, -5, 0},  {false, INT_MAX, 0}, {false, INT_MIN, 0},
};

TEST(LogImages, FromColumnIconFollowsEachLogsImageList)
{
    CFakeIcons icons;
    CLogModel server(CServerComView::Images());
    CLogModel clients(CClientsComView::Images());
    server.SetIconProvider(icons.Provider());
    clients.SetIconProvider(icons.Provider());

    for (const SImageCase& row : kImageCases) {
        SCOPED_TRACE(testing::Message()
                     << (row.m_bServerLog ? "server " : "clients ") << row.m_nIcon);
        CLogModel& model = row.m_bServerLog ? server : clients;
        model.AddEntry(MakeEntry("n", row.m_nIcon, "t"));
        // Both models keep their earlier rows; flushing now puts this case's entry at row 0, which
        // is the row read below.
        model.Flush();

        const QVariant id =
            model.data(model.index(0, CLogModel::ColumnFrom), CLogModel::ImageIdRole);
        EXPECT_EQ(id.isValid() ? id.toInt() : 0, row.m_nFromIconId);
        const QVariant icon = model.data(model.index(0, CLogModel::ColumnFrom), Qt::DecorationRole);
        if (row.m_nFromIconId == 0) {
            EXPECT_FALSE(icon.isValid());
        } else {
            ASSERT_TRUE(icon.isValid());
            // Copies of a QIcon share their cache key, so equal keys mean the cell returns the
            // provider's own picture for that id, not just some picture.
            EXPECT_EQ(icon.value<QIcon>().cacheKey(), icons.CacheKey(row.m_nFromIconId));
        }
        // Clock and envelope on every row.
        EXPECT_EQ(model.data(model.index(0, CLogModel::ColumnTime), CLogModel::ImageIdRole), 159);
        EXPECT_EQ(model.data(model.index(0, CLogModel::ColumnMessage), CLogModel::ImageIdRole),
                  160);
        EXPECT_EQ(model.data(model.index(0, CLogModel::ColumnTime), Qt::DecorationRole)
                      .value<QIcon>()
                      .cacheKey(),
                  icons.CacheKey(159));
    }
}

TEST(LogImages, ImageListsAreLoadedInTheirOrder)
{
    const std::vector<int> server = {159, 160, 132, 149, 150, 151, 152,
                                     153, 154, 155, 156, 157, 158};
    const std::vector<int> clients = {159, 160, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158};
    CFakeIcons icons;
    CLogModel serverModel(CServerComView::Images());
    serverModel.SetIconProvider(icons.Provider());
    // Comparing the whole sequence also shows that each id is asked for once, when the provider is
    // set and before there are any rows.
    EXPECT_EQ(icons.m_vecAsked, server);

    icons.m_vecAsked.clear();
    CLogModel clientsModel(CClientsComView::Images());
    clientsModel.SetIconProvider(icons.Provider());
    EXPECT_EQ(icons.m_vecAsked, clients);
}

TEST(LogImages, WithoutPicturesCellsShowNoImageButKeepTheirChoice)
{
    CLogModel model(CServerComView::Images());
    model.SetIconProvider({}); // no provider
    model.AddEntry(MakeEntry("Server", -1, "t"));
    model.Flush();
    for (int c = 0; c < CLogModel::ColumnCount; ++c)
        EXPECT_FALSE(model.data(model.index(0, c), Qt::DecorationRole).isValid()) << c;
    EXPECT_EQ(model.data(model.index(0, CLogModel::ColumnFrom), CLogModel::ImageIdRole), 132);

    // Pictures that arrive later are shown in the rows already there.
    CFakeIcons icons;
    // Cells have to look pictures up when they are read; an icon fixed at insertion would leave
    // this older row without one.
    model.SetIconProvider(icons.Provider());
    EXPECT_EQ(model.data(model.index(0, CLogModel::ColumnFrom), Qt::DecorationRole)
                  .value<QIcon>()
                  .cacheKey(),
              icons.CacheKey(132));
}

// A log keeps at most its bound of rows: the newest, whatever the turns' sizes; it says so
// once, and again only after it was emptied.
TEST(LogModel, KeepsTheNewestRowsWithinItsBound)
{
    struct SCase
    {
        const char* m_pszLabel;
        int m_nMaxRows;
        std::vector<int> m_arrTurns; // entries added in each turn
    };
    // "many turns past it" reaches 4, 8, 10 and 10 rows after its turns and ends with entries 15
    // down to 6. "one turn past it" has a single batch larger than the bound, and "one row" ends
    // with only entry 3 of 0 to 3.
    const SCase arrCases[] = {
        {"under the bound", 10, {3, 4}}, {"at the bound", 10, {10}},
        {"one turn past it", 10, {25}},  {"many turns past it", 10, {4, 4, 4, 4}},
        {"one row", 1, {1, 2, 1}},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszLabel);
        CLogModel model(CClientsComView::Images());
        model.SetMaxRows(c.m_nMaxRows);
        // Counts over both rounds, so the second round must add exactly one more signal, and only
        // when it passes the bound.
        int nSignals = 0;
        QObject::connect(&model, &CLogModel::rowsDropped, [&](int nMax) {
            EXPECT_EQ(nMax, c.m_nMaxRows);
            ++nSignals;
        });
        for (int nRound = 0; nRound < 2; ++nRound) {
            int nAdded = 0;
            for (int nTurn : c.m_arrTurns) {
                for (int i = 0; i < nTurn; ++i)
                    model.AddEntry(MakeEntry("a", 0, QByteArray::number(nAdded++)));
                NextTurn();
                EXPECT_LE(model.rowCount(), c.m_nMaxRows);
            }
            const int nKept = std::min(nAdded, c.m_nMaxRows);
            ASSERT_EQ(model.rowCount(), nKept);
            for (int nRow = 0; nRow < nKept; ++nRow)
                EXPECT_EQ(Text(model, nRow, CLogModel::ColumnMessage),
                          QString::number(nAdded - 1 - nRow));
            // With 16 entries and a bound of 10, both the third and the fourth turn drop rows, yet
            // the count is 1 after round 0 and 2 after round 1. Exactly 10 entries give no signal.
            EXPECT_EQ(nSignals, nAdded > c.m_nMaxRows ? nRound + 1 : 0);
            model.DeleteAllItems();
        }
    }
    EXPECT_EQ(CLogModel(CServerComView::Images()).MaxRows(), Setting::MaxLogRows.m_nDefault);
    // The literal keeps a changed default from going unnoticed; the line above alone would follow
    // it.
    EXPECT_EQ(CLogModel(CServerComView::Images()).MaxRows(), 200000);
}

} // namespace
