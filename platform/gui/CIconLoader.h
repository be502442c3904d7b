#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>

class CResourceModule;

// Icons of a resource module, rendered from vector art into pixmaps of the sizes the window
// uses (16 and 32 px, each also at twice its size for high-density screens):
//
//   icons/<id>.svg         the drawing for small sizes
//   icons/<id>-large.svg   optional: a more detailed drawing used from 32 px up
class CIconLoader
{
public:
    // Icon nIconId of the current module; a null icon when the module lacks it.
    static QIcon Load(int nIconId);
    static QIcon Load(const CResourceModule& module, int nIconId);

    // Renders SVG data at each size and twice each size (square pixmaps); a null icon when
    // the data is not SVG.
    static QIcon FromSvg(const QByteArray& svg, const QList<int>& lstSizes = {16, 32});

    // The icon with a checked state ("On") of its own: each of its pictures with a bold check
    // mark in the lower right corner, so that a checked menu item that shows an image (the
    // current language's flag) is plain to see. A null icon stays null.
    static QIcon WithCheckMark(const QIcon& icon);

private:
    // Adds a pixmap of each pixel size drawn from the SVG; false when it is not SVG.
    static bool AddRendered(QIcon& icon, const QByteArray& svg, const QList<int>& lstPixels);
};
