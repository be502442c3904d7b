#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// The main window's placement as the 44-byte record kept in the settings: eleven 32-bit
// little-endian fields (length, flags, show command, minimized x, y, maximized x, y, normal
// left, top, right, bottom). The normal rectangle is the window's geometry while it is neither
// minimized nor maximized; right and bottom lie just outside it.
class CWindowPlacement
{
public:
    static constexpr int kRecordSize = 44;

    // Show commands and flags of the record.
    enum EShow : quint32
    {
        ShowCmdNormal = 1,
        ShowCmdMinimized = 2,
        ShowCmdMaximized = 3,
        ShowCmdMinimize = 6,
        ShowCmdMinNoActive = 7
    };
    static constexpr quint32 kRestoreToMaximized = 0x2;

    // Reads a record; nothing when it is not exactly 44 bytes, its length field is not 44, or
    // its normal rectangle is empty, inverted or absurdly large.
    static std::optional<CWindowPlacement> FromBytes(const QByteArray& data);
    QByteArray ToBytes() const;

    // The placement of a window: its normal geometry and whether it is minimized or
    // maximized (a minimized window that was maximized restores to maximized).
    static CWindowPlacement FromWidget(const QWidget* pWidget);
    // The placement of a normal geometry shown in the given state.
    static CWindowPlacement FromState(const QRect& rcNormal, Qt::WindowStates states);
    // Gives the window the normal geometry and the show state. A rectangle that no screen
    // shows enough of is centred on the primary screen, keeping its size where it fits.
    void ApplyTo(QWidget* pWidget) const;

    // Restores a stored record, or centres the window at its current size when the record is
    // unusable. True when the record was used.
    static bool Restore(QWidget* pWidget, const QByteArray& data);
    // Centres the window's frame on the primary screen's available area.
    static void CentreOnPrimaryScreen(QWidget* pWidget);

    quint32 Flags() const { return m_nFlags; }
    quint32 ShowCommand() const { return m_nShowCmd; }
    QRect NormalRect() const { return m_rcNormal; }
    Qt::WindowStates WindowStates() const;

    CWindowPlacement() = default;
    CWindowPlacement(quint32 nFlags, quint32 nShowCmd, const QRect& rcNormal);

private:
    quint32 m_nFlags = 0;
    quint32 m_nShowCmd = ShowCmdNormal;
    QPoint m_ptMin{-1, -1};
    QPoint m_ptMax{-1, -1};
    QRect m_rcNormal;
};
