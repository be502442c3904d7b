#pragma once

#include "platform/gui/CDialogTemplate.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>

#include <optional>

class CResourceModule;
class QWidget;

// Dialog base units of a font: the average character width and the character height, as the
// templates' dialog units are defined. Horizontal: x * baseX / 4; vertical: y * baseY / 8,
// both rounded to the nearest pixel.
struct SDialogUnits
{
    int m_nBaseX = 4;
    int m_nBaseY = 8;

    static SDialogUnits FromFont(const QFont& font);
    int X(int nUnits) const;
    int Y(int nUnits) const;
    // Maps the corners, so controls that touch in units still touch in pixels.
    QRect ToPixels(const QRect& rcUnits) const;
    QSize ToPixels(const QSize& sizeUnits) const;
};

// Places the controls of a dialog template into a widget, with positions converted from
// dialog units through the dialog font's metrics, so each language's layout (which may move
// controls) comes out as its template says. An edit followed by its up-down becomes one
// CUpDownField over both rectangles, wrapping at the ends of its step range when the up-down
// says so; both ids map to it. Buttons are not connected: the caller wires them by id.
class CDialogBuilder
{
public:
    using ControlMap = QHash<int, QWidget*>;

    // Builds template nDialogId of the module into pTarget and returns its controls by id
    // (controls with id -1 are not in the map). Nothing, and no controls, when the module
    // lacks the template or it is malformed.
    static std::optional<ControlMap> Build(QWidget* pTarget, int nDialogId,
                                           const CResourceModule& module);
    static ControlMap Build(QWidget* pTarget, const SDialogTemplate& dialog);

    // The font a template names. "MS Sans Serif" and the other Windows dialog fonts do not
    // exist here: they become the application's default family at the template's point size,
    // which keeps the proportions the layouts were made for. Any other name is used as is.
    static QFont DialogFont(const QString& strName, int nPointSize);
};
