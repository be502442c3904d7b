// The 44-byte window placement record and its use on a window.

#include "platform/gui/CWindowPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <vector>

namespace {

// Checks how a window's position and state travel through an eleven-field binary record and back
// onto a widget. Record builds raw bytes independently of CWindowPlacement, so encoding and
// decoding are compared with a fixed layout and not just with each other. The later tests take a
// placement from one widget, restore it to another, and then feed in rectangles or records that
// cannot be used as they stand. For those, Available supplies the screen area in which the window
// must end up centred.
QByteArray Record(const std::vector<qint32>& fields)
{
    // The array gets its full size first because the loop writes in place: eleven fields make 44
    // bytes, and field 7 starts at offset 28.
    QByteArray data(qsizetype(fields.size() * 4), '\0');
    for (std::size_t i = 0; i < fields.size(); ++i)
        qToLittleEndian<qint32>(fields[i], data.data() + 4 * i);
    return data;
}

// Needs a running QGuiApplication, since primaryScreen() has no screen to give without one.
QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowPlacement, RecordLayout)
{
    const CWindowPlacement placement(CWindowPlacement::kRestoreToMaximized,
                                     CWindowPlacement::ShowCmdMinimized, QRect(10, 20, 400, 300));
    // The record holds edges, not sizes: 10 + 400 = 410 and 20 + 300 = 320. The right edge is
    // therefore one more than QRect::right(), which would be 409. Flags come before the show
    // command, though both are 2 here.
    const QByteArray expected = Record({44, 2, 2, -1, -1, -1, -1, 10, 20, 410, 320});
    EXPECT_EQ(placement.ToBytes(), expected);
    // Little-endian on every machine: the length field is the bytes 2C 00 00 00.
    EXPECT_EQ(expected.left(4), QByteArray("\x2C\x00\x00\x00", 4));

    // Distinct values 5 to 8 in the four middle fields show that they do not leak into the
    // rectangle. The size comes from the edges: 750 - (-50) = 800 and 560 - (-40) = 600.
    const std::optional<CWindowPlacement> read =
        CWindowPlacement::FromBytes(Record({44, 0, 3, 5, 6, 7, 8, -50, -40, 750, 560}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Flags(), 0u);
    EXPECT_EQ(read->ShowCommand(), 3u);
    EXPECT_EQ(read->NormalRect(), QRect(-50, -40, 800, 600));
    EXPECT_EQ(read->WindowStates(), Qt::WindowMaximized);
}

TEST(WindowPlacement, RejectsUnusableRecords)
{
    // This record must be accepted first; otherwise the rejections below would prove nothing about
    // the one thing each row changes.
    const std::vector<qint32> good = {44, 0, 1, -1, -1, -1, -1, 100, 100, 700, 500};
    ASSERT_TRUE(CWindowPlacement::FromBytes(Record(good)).has_value());
    struct SRow
    {
        const char* m_pszName;
        QByteArray m_data;
    };
    // Works on a copy of the good fields, so changes do not add up from row to row. Fields 7 to 10
    // are left, top, right and bottom.
    auto With = [&good](std::size_t nField, qint32 nValue) {
        std::vector<qint32> fields = good;
        fields[nField] = nValue;
        return Record(fields);
    };
    // The rows cover wrong lengths, a wrong length field and impossible rectangles. In the last
    // one the width is 700 + 2147483647, which does not fit in 32 signed bits, so a plain int
    // subtraction would overflow.
    const SRow rows[] = {
        {"empty", QByteArray()},
        {"43 bytes", Record(good).left(43)},
        {"45 bytes", Record(good) + '\0'},
        {"twelve fields", Record({44, 0, 1, -1, -1, -1, -1, 100, 100, 700, 500, 0})},
        {"length field 40", With(0, 40)},
        {"zero width", With(9, 100)},
        {"zero height", With(10, 100)},
        {"right before left", With(9, 50)},
        {"bottom above top", With(10, -20)},
        {"absurd width", With(9, 0x7FFFFFFF)},
        {"absurd position", With(7, -0x7FFFFFFF)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        EXPECT_FALSE(CWindowPlacement::FromBytes(row.m_data).has_value());
    }
}

TEST(WindowPlacement, RoundTripThroughAWindow)
{
    struct SRow
    {
        const char* m_pszName;
        Qt::WindowStates m_states;
        quint32 m_nShowCmd;
        quint32 m_nFlags;
    };
    // Only the last row sets a flag: the show command alone says minimized, and the flag keeps the
    // maximized state to return to.
    const SRow rows[] = {
        {"normal", Qt::WindowNoState, CWindowPlacement::ShowCmdNormal, 0},
        {"maximized", Qt::WindowMaximized, CWindowPlacement::ShowCmdMaximized, 0},
        {"minimized", Qt::WindowMinimized, CWindowPlacement::ShowCmdMinimized, 0},
        {"minimized from maximized", Qt::WindowMinimized | Qt::WindowMaximized,
         CWindowPlacement::ShowCmdMinimized, CWindowPlacement::kRestoreToMaximized},
    };
    const QRect rcNormal(120, 90, 420, 310);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        QWidget window;
        // The geometry is set before the state, so the maximized and minimized rows also have a
        // normal rectangle to record.
        window.setGeometry(rcNormal);
        window.setWindowState(row.m_states);
        const CWindowPlacement placement = CWindowPlacement::FromWidget(&window);
        EXPECT_EQ(placement.NormalRect(), rcNormal);
        EXPECT_EQ(placement.ShowCommand(), row.m_nShowCmd);
        EXPECT_EQ(placement.Flags(), row.m_nFlags);

        const QByteArray data = placement.ToBytes();
        ASSERT_EQ(data.size(), CWindowPlacement::kRecordSize);
        QWidget restored;
        ASSERT_TRUE(CWindowPlacement::Restore(&restored, data));
        // WindowActive depends on focus and is not part of the record, so it is masked out before
        // comparing.
        EXPECT_EQ(restored.windowState() & ~Qt::WindowActive, row.m_states);
        EXPECT_EQ(restored.normalGeometry(), rcNormal);
    }
}

TEST(WindowPlacement, UnreachableWindowIsCentred)
{
    const QRect rcScreen = Available();
    struct SRow
    {
        const char* m_pszName;
        QRect m_rcStored;
        QSize m_sizeExpected;
    };
    // The sliver row leaves 10 of 300 columns visible: it starts 290 to the left of the edge. The
    // last row asks for twice the screen in both directions and must come back cut to the screen's
    // size.
    const SRow rows[] = {
        {"far right and below", QRect(rcScreen.right() + 2000, rcScreen.bottom() + 2000, 300, 200),
         QSize(300, 200)},
        {"title bar above the screen", QRect(rcScreen.left() + 50, rcScreen.top() - 400, 300, 200),
         QSize(300, 200)},
        {"only a sliver on the left edge", QRect(rcScreen.left() - 290, rcScreen.top(), 300, 200),
         QSize(300, 200)},
        {"off-screen and larger than the screen",
         QRect(rcScreen.right() + 10, rcScreen.top(), rcScreen.width() * 2, rcScreen.height() * 2),
         rcScreen.size()},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        QWidget window;
        CWindowPlacement(0, CWindowPlacement::ShowCmdNormal, row.m_rcStored).ApplyTo(&window);
        EXPECT_EQ(window.size(), row.m_sizeExpected);
        // Integer halves can put the centre one pixel off when sizes differ in parity, hence the
        // tolerance of 1.
        EXPECT_LE((window.frameGeometry().center() - rcScreen.center()).manhattanLength(), 1);
    }

    // Partly outside but easy to grab: left where it was.
    const QRect rcPartly(rcScreen.left() - 150, rcScreen.top() + 10, 300, 200);
    // Here 150 of the 300 columns stay on the screen, so the stored rectangle must be applied
    // unchanged.
    QWidget window;
    CWindowPlacement(0, CWindowPlacement::ShowCmdNormal, rcPartly).ApplyTo(&window);
    EXPECT_EQ(window.geometry(), rcPartly);
}

TEST(WindowPlacement, UnusableRecordCentresAtTheDefaultSize)
{
    // Three kinds of unusable data: nothing at all, the right size with a length field of 0, and a
    // correct header around an empty rectangle (left and right both 5).
    for (const QByteArray& data :
         {QByteArray(), QByteArray(44, '\0'), Record({44, 0, 1, 0, 0, 0, 0, 5, 5, 5, 5})}) {
        QWidget window;
        // An unusual size set beforehand shows that a failed restore keeps the widget's own size
        // and only moves it.
        window.resize(333, 222);
        EXPECT_FALSE(CWindowPlacement::Restore(&window, data));
        EXPECT_EQ(window.size(), QSize(333, 222));
        EXPECT_EQ(window.windowState(), Qt::WindowNoState);
        EXPECT_LE((window.frameGeometry().center() - Available().center()).manhattanLength(), 1);
    }
}

} // namespace
