/*
 * Supplies the shared log view with this log's settings section, tab title, pictures and icon
 * rule.
 */
#include "views/CServerComView.h"

#include "platform/ResourceIds.h"

namespace {

// User icon 9 gives 12, the last of the thirteen pictures in Images(), so reordering that list
// breaks this mapping.
qint64 ServerFromPosition(int nIcon)
{
    return nIcon == -1 ? 2 : qint64{nIcon} + 3;
}

} // namespace

CServerComView::CServerComView(CSettingsStore& settings, const IconProvider& fnIcons,
                               QWidget* pParent)
    : CLogView(settings, QString::fromLatin1(kSection), Images(), fnIcons, IDS_SERVER_COM_TAB,
               pParent)
{
}

SLogImages CServerComView::Images()
{
    return {{IDI_COLUMN_TIME, IDI_COLUMN_MESSAGE, IDI_SERVER_TAB, IDI_USER_0, IDI_USER_1,
             IDI_USER_2, IDI_USER_3, IDI_USER_4, IDI_USER_5, IDI_USER_6, IDI_USER_7, IDI_USER_8,
             IDI_USER_9},
            &ServerFromPosition};
}
