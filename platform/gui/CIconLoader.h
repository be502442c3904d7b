#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>

class CResourceModule;

// Icons of a resource module ("icons/<id>.svg"), rendered from the vector art into pixmaps of
// the sizes the window uses, each also at twice its size for high-density screens.
class CIconLoader
{
public:
    // Icon nIconId of the current module; a null icon when the module lacks it.
    static QIcon Load(int nIconId);
    static QIcon Load(const CResourceModule& module, int nIconId);

    // Renders SVG data at each size (square pixmaps); a null icon when the data is not SVG.
    static QIcon FromSvg(const QByteArray& svg, const QList<int>& lstSizes = {16, 32});
};
