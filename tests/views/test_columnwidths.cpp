// Column widths kept between runs under each log's settings section.

#include "platform/CSettingsStore.h"
#include "views/CClientsComView.h"
#include "views/CColumnFitter.h"
#include "views/CServerComView.h"
#include "views/ColumnWidths.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Widths = std::array<int, 3>;
// Expected widths before the font is taken into account. Shown also uses these numbers as markers,
// so an expected 130, 100 or 335 in its own column means "built-in" there, not a stored width.
constexpr Widths kBuiltIn = {130, 100, 335};

// The built-in widths, widened where this font needs more for a heading or a time stamp.
Widths BuiltInOf(const CLogView& view)
{
    Widths arrWidths = kBuiltIn;
    // The third column is left out, so its built-in width is 335 whatever the font.
    for (int c = 0; c < 2; ++c)
        arrWidths[c] = std::max(arrWidths[c], view.ColumnFitter()->NeededWidth(c));
    return arrWidths;
}

// A stored row's widths with the built-in ones (kBuiltIn's values) as the view shows them.
Widths Shown(const CLogView& view, Widths arrWidths)
{
    const Widths arrBuiltIn = BuiltInOf(view);
    // The comparison is by value and column: for {50, 100, 70} only the 100 gives way to the
    // widened width. 50 and 70 stay as stored, even where the font would need more.
    for (std::size_t c = 0; c < arrWidths.size(); ++c)
        if (arrWidths[c] == kBuiltIn[c])
            arrWidths[c] = arrBuiltIn[c];
    return arrWidths;
}

Widths WidthsOf(const CLogView& view)
{
    const QHeaderView* pHeader = view.horizontalHeader();
    return {pHeader->sectionSize(0), pHeader->sectionSize(1), pHeader->sectionSize(2)};
}

class ColumnWidths : public ::testing::Test
{
protected:
    // The folder belongs to the fixture object, which GoogleTest creates anew for each test, so no
    // settings carry over from one test to another.
    QString File() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    QTemporaryDir m_dir;
};

// One settings section as stored, and the widths it should give. m_arrExpected is written in
// kBuiltIn's terms and goes through Shown before it is compared, which keeps the table independent
// of the font.
struct SLoadCase
{
    const char* m_pszName;
    std::vector<std::pair<const char*, int>> m_arrStored;
    Widths m_arrExpected;
};

// A column takes its stored width only if its index is below the stored count and the value is
// present and not -1. With a count of 2, the stored 70 of column 2 is ignored and 335 stays. Other
// values are cut to 16 bits: -2 gives 65534, 70000 gives 70000 - 65536 = 4464, and 65536 gives 0.
const SLoadCase kLoadCases[] = {
    {"nothing stored", {}, kBuiltIn},
    {"all three",
     {{"Column Count", 3}, {"Column 0", 50}, {"Column 1", 60}, {"Column 2", 70}},
     {50, 60, 70}},
    {"-1 keeps the built-in width",
     {{"Column Count", 3}, {"Column 0", 50}, {"Column 1", -1}, {"Column 2", 70}},
     {50, 100, 70}},
    {"missing width keeps the built-in width",
     {{"Column Count", 3}, {"Column 0", 50}, {"Column 2", 70}},
     {50, 100, 70}},
    {"count smaller than the columns",
     {{"Column Count", 2}, {"Column 0", 50}, {"Column 1", 60}, {"Column 2", 70}},
     {50, 60, 335}},
    {"count larger than the columns",
     {{"Column Count", 5},
      {"Column 0", 50},
      {"Column 1", 60},
      {"Column 2", 70},
      {"Column 3", 80},
      {"Column 4", 90}},
     {50, 60, 70}},
    {"huge count", {{"Column Count", 2147483647}, {"Column 0", 50}}, {50, 100, 335}},
    {"no count", {{"Column 0", 50}, {"Column 1", 60}, {"Column 2", 70}}, kBuiltIn},
    {"negative count", {{"Column Count", -3}, {"Column 0", 50}}, kBuiltIn},
    {"width 0 comes back as 0",
     {{"Column Count", 3}, {"Column 0", 0}, {"Column 1", 0}, {"Column 2", 0}},
     {0, 0, 0}},
    {"only the low 16 bits of a width count",
     {{"Column Count", 3}, {"Column 0", -2}, {"Column 1", 70000}, {"Column 2", 65536}},
     {65534, 4464, 0}},
};

TEST_F(ColumnWidths, StoredWidthsAreAppliedAtCreation)
{
    for (const bool bServer : {true, false}) {
        for (const SLoadCase& row : kLoadCases) {
            SCOPED_TRACE(testing::Message()
                         << (bServer ? "server: " : "clients: ") << row.m_pszName);
            // All rows share one file path, and views write their widths when destroyed. Without
            // the removal, a row would find the keys of the one before it.
            QFile::remove(File());
            CSettingsStore settings(File());
            const QString strSection =
                QString::fromLatin1(bServer ? CServerComView::kSection : CClientsComView::kSection);
            // The keys must be in the store before the views are built, because the widths are
            // applied during construction.
            for (const auto& [pszName, nValue] : row.m_arrStored)
                settings.WriteProfileInt(strSection, QString::fromLatin1(pszName), nValue);

            // Declared after the store, the views are destroyed before it, so it still exists when
            // they save their widths.
            const CServerComView server(settings);
            const CClientsComView clients(settings);
            // Each log reads only its own section.
            EXPECT_EQ(WidthsOf(server),
                      bServer ? Shown(server, row.m_arrExpected) : BuiltInOf(server));
            EXPECT_EQ(WidthsOf(clients),
                      bServer ? BuiltInOf(clients) : Shown(clients, row.m_arrExpected));
        }
    }
}

TEST_F(ColumnWidths, WidthsAreWrittenAtDestructionAndReadBackNextRun)
{
    {
        // The inner scope ends the first run: this store is gone before the second one opens the
        // same file.
        CSettingsStore settings(File());
        auto pServer = std::make_unique<CServerComView>(settings);
        auto pClients = std::make_unique<CClientsComView>(settings);
        pServer->horizontalHeader()->resizeSection(0, 10);
        pServer->horizontalHeader()->resizeSection(1, 0);
        pServer->horizontalHeader()->resizeSection(2, 400);
        // Taken while the view still exists, since the font's needs are asked of its column
        // fitter.
        const Widths arrShown = BuiltInOf(*pClients);
        // Destroying the view is what saves its widths; the checks below read them from the same
        // store.
        pServer.reset();
        pClients.reset(); // unchanged: its built-in widths are stored

        const struct
        {
            const char* m_pszSection;
            const char* m_pszName;
            int m_nValue;
        } expected[] = {
            {"ServerComView", "Column Count", 3},
            {"ServerComView", "Column 0", 10},
            {"ServerComView", "Column 1", 0},
            {"ServerComView", "Column 2", 400},
            {"CClientsComView", "Column Count", 3},
            {"CClientsComView", "Column 0", arrShown[0]},
            {"CClientsComView", "Column 1", arrShown[1]},
            {"CClientsComView", "Column 2", 335},
        };
        for (const auto& row : expected) {
            SCOPED_TRACE(testing::Message() << row.m_pszSection << "/" << row.m_pszName);
            // The default of -100 matches no expected value, so a key that was never written fails
            // the check.
            EXPECT_EQ(settings.GetProfileInt(QString::fromLatin1(row.m_pszSection),
                                             QString::fromLatin1(row.m_pszName), -100),
                      row.m_nValue);
        }
        settings.Sync();
    }
    CSettingsStore settings(File()); // the next run
    const CServerComView server(settings);
    const CClientsComView clients(settings);
    // 10 and 0 come back unwidened: the font's minimum applies to built-in widths, not to stored
    // ones.
    EXPECT_EQ(WidthsOf(server), (Widths{10, 0, 400}));
    EXPECT_EQ(WidthsOf(clients), BuiltInOf(clients));
}

TEST_F(ColumnWidths, SharedOperationsFollowTheHeadersColumnCount)
{
    // The operations serve any list, such as a two-column one.
    QStandardItemModel model(0, 2);
    QHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    // resizeSection raises a nonzero size to the header's minimum, which would spoil the width of
    // 5 loaded below.
    header.setMinimumSectionSize(0);
    header.resizeSection(0, 130);
    header.resizeSection(1, 280);
    CSettingsStore settings(File());
    const QString strSection = QStringLiteral("ClientMessagesView");
    settings.WriteProfileInt(strSection, QStringLiteral("Column 2"), 999); // stale extra value

    SaveColumnWidths(header, settings, strSection);
    EXPECT_EQ(settings.GetProfileInt(strSection, QStringLiteral("Column Count"), -100), 2);
    EXPECT_EQ(settings.GetProfileInt(strSection, QStringLiteral("Column 0"), -100), 130);
    EXPECT_EQ(settings.GetProfileInt(strSection, QStringLiteral("Column 1"), -100), 280);
    // Saving writes only the columns the header has, so the extra key keeps its 999.
    EXPECT_EQ(settings.GetProfileInt(strSection, QStringLiteral("Column 2"), -100), 999);

    settings.WriteProfileInt(strSection, QStringLiteral("Column 1"), 5);
    settings.WriteProfileInt(strSection, QStringLiteral("Column Count"), 3);
    // Moves the column away from its saved width, so that the 130 checked below can only come from
    // loading.
    header.resizeSection(0, 77);
    LoadColumnWidths(header, settings, strSection);
    EXPECT_EQ(header.sectionSize(0), 130);
    EXPECT_EQ(header.sectionSize(1), 5);
    // The stored count of 3 and the 999 under "Column 2" add no column: loading stops at the
    // header's own two.
    EXPECT_EQ(header.count(), 2);
}

} // namespace
