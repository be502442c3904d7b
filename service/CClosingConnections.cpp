/*
 * Emits drained once the last child object has left the holder, as Qt's child events report.
 */
#include "service/CClosingConnections.h"

#include <QChildEvent>

CClosingConnections::CClosingConnections(QObject* pParent) : QObject(pParent) {}

void CClosingConnections::childEvent(QChildEvent* pEvent)
{
    if (pEvent->removed() && children().isEmpty())
        emit drained();
}
