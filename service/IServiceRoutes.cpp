/*
 * Gives peer events a default display: accepted and ended connections are left out, other kinds go
 * to ShowServerEvent without address or port.
 */
#include "service/IServiceRoutes.h"

void IServiceRoutes::ShowPeerEvent(std::time_t tTime, const SPeerEvent& peer,
                                   const QByteArray& strName, int nIcon, const QByteArray& strText)
{
    if (peer.m_eKind == SPeerEvent::EKind::Accepted || peer.m_eKind == SPeerEvent::EKind::Ended)
        return;
    ShowServerEvent(tTime, strName, nIcon, strText);
}
