#include "views/CServerComView.h"

namespace {

qint64 ServerFromPosition(int nIcon)
{
    return nIcon == -1 ? 2 : qint64{nIcon} + 3;
}

} // namespace

CServerComView::CServerComView(CSettingsStore& settings, const IconProvider& fnIcons,
                               QWidget* pParent)
    : CLogView(settings, QString::fromLatin1(kSection), Images(), fnIcons, 32848, pParent)
{
}

SLogImages CServerComView::Images()
{
    return {{159, 160, 132, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158}, &ServerFromPosition};
}
