#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class CResourceModule;

// Dialog template resource "dialogs/<id>.json" of a module: caption, font, size and controls,
// every position and size in dialog units.
//
//   { "id": 136, "caption": "Send message",
//     "styles": ["modalframe", "caption", "sysmenu", "toolwindow"],
//     "font": { "name": "MS Sans Serif", "size": 8 }, "width": 227, "height": 56,
//     "controls": [ { "id": 1, "kind": "defpushbutton", "text": "&Send",
//                     "x": 146, "y": 39, "w": 36, "h": 14 },
//                   { "id": 1005, "kind": "edit", "x": 9, "y": 15, "w": 210, "h": 12,
//                     "flags": ["autohscroll"] } ] }
//
// Styles: child (a template for a bar or pane, not a window), modalframe, caption, sysmenu,
// toolwindow. Kinds: static, edit, updown (its buddy is the control before it), checkbox
// (toggles itself), pushbutton, defpushbutton, groupbox, etchedline. Flags: disabled,
// autohscroll, noborder (edit), wrap, arrowkeys, nothousands, alignright, setbuddyint
// (updown), horizontal, vertical (etchedline; without either the longer side wins). Id -1
// marks a control nobody looks up. Controls are listed in tab order. "id", when present,
// must match the file's id.
enum class EControlKind
{
    Static,
    Edit,
    UpDown,
    CheckBox,
    PushButton,
    DefPushButton,
    GroupBox,
    EtchedLine
};

enum class EControlFlag
{
    Disabled = 1 << 0,
    AutoHScroll = 1 << 1,
    NoBorder = 1 << 2,
    Wrap = 1 << 3,
    ArrowKeys = 1 << 4,
    NoThousands = 1 << 5,
    AlignRight = 1 << 6,
    SetBuddyInt = 1 << 7,
    Horizontal = 1 << 8,
    Vertical = 1 << 9
};
Q_DECLARE_FLAGS(ControlFlags, EControlFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlFlags)

enum class EDialogStyle
{
    Child = 1 << 0,
    ModalFrame = 1 << 1,
    Caption = 1 << 2,
    SysMenu = 1 << 3,
    ToolWindow = 1 << 4
};
Q_DECLARE_FLAGS(DialogStyles, EDialogStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogStyles)

struct SDialogControl
{
    int m_nId = -1;
    EControlKind m_eKind = EControlKind::Static;
    QString m_strText;
    QRect m_rcUnits;
    ControlFlags m_flags;
};

struct SDialogTemplate
{
    int m_nId = 0;
    QString m_strCaption;
    DialogStyles m_styles;
    QString m_strFontName;
    int m_nPointSize = 8;
    QSize m_sizeUnits;
    QList<SDialogControl> m_lstControls;
};

class CDialogTemplate
{
public:
    // Nothing when the data is malformed: unknown kind, style or flag, missing or negative
    // sizes, a bad font size.
    static std::optional<SDialogTemplate> Parse(const QByteArray& data, int nId);
    // Nothing when the module lacks the template or it is malformed.
    static std::optional<SDialogTemplate> Load(const CResourceModule& module, int nId);
};
