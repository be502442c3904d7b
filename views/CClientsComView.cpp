#include "views/CClientsComView.h"

namespace {

qint64 ClientsFromPosition(int nIcon)
{
    return qint64{nIcon} + 2;
}

} // namespace

CClientsComView::CClientsComView(CSettingsStore& settings, const IconProvider& fnIcons,
                                 QWidget* pParent)
    : CLogView(settings, QString::fromLatin1(kSection), Images(), fnIcons, 32849, pParent)
{
}

SLogImages CClientsComView::Images()
{
    return {{159, 160, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158}, &ClientsFromPosition};
}
