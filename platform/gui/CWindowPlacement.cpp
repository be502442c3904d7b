/*
 * Translates between the stored placement record and a live widget. Bytes are checked and decoded
 * into a placement object, which then sets geometry and state on the widget; in the other
 * direction a widget's normal geometry and state become an object that is written out as bytes. A
 * bad length or rectangle rejects the whole record. Whether the screens still show the rectangle
 * is tested only when it is applied, so decoding does not depend on the screens present.
 */
#include "platform/gui/CWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <array>

namespace {

// Four bytes each, so this times 4 must stay equal to kRecordSize (11 * 4 = 44).
constexpr int kFieldCount = 11;
// Coordinates and sizes beyond this are damage, not a placement.
constexpr qint64 kMaxCoordinate = 32767;
// A window is reachable when a screen shows this much of its top rows: enough to grab it.
constexpr int kTopRows = 32;
constexpr int kMinVisibleWidth = 64;
constexpr int kMinVisibleRows = 16;

// Each screen is tested alone: a strip showing 40 columns on each of two screens is not reachable.
// A window smaller than the minimums must be shown in full in that direction, so one 50 wide needs
// all 50 columns.
bool IsReachable(const QRect& rc)
{
    const QRect rcTop(rc.left(), rc.top(), rc.width(), qMin(rc.height(), kTopRows));
    const QList<QScreen*> lstScreens = QGuiApplication::screens();
    for (const QScreen* pScreen : lstScreens) {
        const QRect rcShown = rcTop.intersected(pScreen->availableGeometry());
        if (rcShown.width() >= qMin(rc.width(), kMinVisibleWidth) &&
            rcShown.height() >= qMin(rcTop.height(), kMinVisibleRows))
            return true;
    }
    return false;
}

QRect PrimaryArea()
{
    // The fixed area stands in when there is no primary screen, so callers can size and centre
    // without a null check.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry() : QRect(0, 0, 800, 600);
}

} // namespace

CWindowPlacement::CWindowPlacement(quint32 nFlags, quint32 nShowCmd, const QRect& rcNormal)
    : m_nFlags(nFlags), m_nShowCmd(nShowCmd), m_rcNormal(rcNormal)
{
}

std::optional<CWindowPlacement> CWindowPlacement::FromBytes(const QByteArray& data)
{
    // Must come first: the loop below reads 44 bytes without checking the size again.
    if (data.size() != kRecordSize)
        return std::nullopt;
    std::array<qint32, kFieldCount> fields{};
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = qFromLittleEndian<qint32>(data.constData() + 4 * i);
    if (fields[0] != kRecordSize)
        return std::nullopt;
    // Widened to 64 bits because the difference of two arbitrary 32-bit values can overflow an
    // int.
    const qint64 nLeft = fields[7], nTop = fields[8], nRight = fields[9], nBottom = fields[10];
    const qint64 nWidth = nRight - nLeft, nHeight = nBottom - nTop;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxCoordinate || nHeight > kMaxCoordinate ||
        qAbs(nLeft) > kMaxCoordinate || qAbs(nTop) > kMaxCoordinate)
        return std::nullopt;
    // Right and bottom are exclusive, so left 100 and right 900 give width 800. The casts are
    // within range after the checks above.
    CWindowPlacement placement(
        static_cast<quint32>(fields[1]), static_cast<quint32>(fields[2]),
        QRect(fields[7], fields[8], static_cast<int>(nWidth), static_cast<int>(nHeight)));
    placement.m_ptMin = QPoint(fields[3], fields[4]);
    placement.m_ptMax = QPoint(fields[5], fields[6]);
    return placement;
}

QByteArray CWindowPlacement::ToBytes() const
{
    // The order must match the indexes in FromBytes. Right is left plus width because
    // QRect::right() is one less: left 100 and width 800 must store 900, not 899.
    const std::array<qint32, kFieldCount> fields{
        kRecordSize,
        static_cast<qint32>(m_nFlags),
        static_cast<qint32>(m_nShowCmd),
        m_ptMin.x(),
        m_ptMin.y(),
        m_ptMax.x(),
        m_ptMax.y(),
        m_rcNormal.left(),
        m_rcNormal.top(),
        m_rcNormal.left() + m_rcNormal.width(),
        m_rcNormal.top() + m_rcNormal.height(),
    };
    QByteArray data(kRecordSize, '\0');
    for (int i = 0; i < kFieldCount; ++i)
        qToLittleEndian<qint32>(fields[i], data.data() + 4 * i);
    return data;
}

CWindowPlacement CWindowPlacement::FromWidget(const QWidget* pWidget)
{
    QRect rcNormal = pWidget->normalGeometry();
    // An empty rectangle would produce a record that FromBytes rejects.
    if (rcNormal.isEmpty())
        rcNormal = pWidget->geometry();
    return FromState(rcNormal, pWidget->windowState());
}

CWindowPlacement CWindowPlacement::FromState(const QRect& rcNormal, Qt::WindowStates states)
{
    quint32 nFlags = 0;
    quint32 nShowCmd = ShowCmdNormal;
    // Tested first because both states can be set at once. Minimized and maximized together become
    // command 2 with flag 0x2, which WindowStates turns back into both.
    if (states & Qt::WindowMinimized) {
        nShowCmd = ShowCmdMinimized;
        if (states & Qt::WindowMaximized)
            nFlags |= kRestoreToMaximized;
    } else if (states & Qt::WindowMaximized) {
        nShowCmd = ShowCmdMaximized;
    }
    return {nFlags, nShowCmd, rcNormal};
}

void CWindowPlacement::ApplyTo(QWidget* pWidget) const
{
    // The state is cleared first so that the rectangle is set on a normal window, and the stored
    // state comes last so that a maximized or minimized window has it to return to.
    pWidget->setWindowState(Qt::WindowNoState);
    if (IsReachable(m_rcNormal)) {
        pWidget->setGeometry(m_rcNormal);
    } else {
        // Each dimension is capped separately: 3000 by 500 on a 1920 by 1040 area becomes 1920 by
        // 500.
        pWidget->resize(m_rcNormal.size().boundedTo(PrimaryArea().size()));
        CentreOnPrimaryScreen(pWidget);
    }
    pWidget->setWindowState(WindowStates());
}

bool CWindowPlacement::Restore(QWidget* pWidget, const QByteArray& data)
{
    const std::optional<CWindowPlacement> placement = FromBytes(data);
    if (!placement) {
        CentreOnPrimaryScreen(pWidget);
        return false;
    }
    placement->ApplyTo(pWidget);
    return true;
}

void CWindowPlacement::CentreOnPrimaryScreen(QWidget* pWidget)
{
    // The frame is used because move() places the frame's corner, not that of the client area.
    QRect rcFrame = pWidget->frameGeometry();
    rcFrame.moveCenter(PrimaryArea().center());
    pWidget->move(rcFrame.topLeft());
}

Qt::WindowStates CWindowPlacement::WindowStates() const
{
    // The restore flag counts only with the minimized commands, and an unknown command shows the
    // window normally.
    switch (m_nShowCmd) {
    case ShowCmdMinimized:
    case ShowCmdMinimize:
    case ShowCmdMinNoActive:
        if (m_nFlags & kRestoreToMaximized)
            return Qt::WindowMinimized | Qt::WindowMaximized;
        return Qt::WindowMinimized;
    case ShowCmdMaximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}
