/*
 * Sets up the shared log view with a section name, a tab title, an image list and the function
 * that turns icon indexes into list positions.
 */
#include "views/CClientsComView.h"

#include "platform/ResourceIds.h"

namespace {

qint64 ClientsFromPosition(int nIcon)
{
    // Icon 0 gives 2 and icon 9 gives 11; widening first keeps the largest int from overflowing.
    return qint64{nIcon} + 2;
}

} // namespace

CClientsComView::CClientsComView(CSettingsStore& settings, const IconProvider& fnIcons,
                                 QWidget* pParent)
    : CLogView(settings, QString::fromLatin1(kSection), Images(), fnIcons, IDS_CLIENTS_COM_TAB,
               pParent)
{
}

SLogImages CClientsComView::Images()
{
    return {{IDI_COLUMN_TIME, IDI_COLUMN_MESSAGE, IDI_USER_0, IDI_USER_1, IDI_USER_2, IDI_USER_3,
             IDI_USER_4, IDI_USER_5, IDI_USER_6, IDI_USER_7, IDI_USER_8, IDI_USER_9},
            &ClientsFromPosition};
}
