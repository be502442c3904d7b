#pragma once

#include "service/SUserSnapshot.h"

#include <QByteArray>

#include <ctime>

// How the chat service reports to a front end (the main window or the console runner). Every
// call carries values, never a reference into the registry. Names and texts are Windows-1252
// bytes; the icon is -1 for the server itself.
class IServiceRoutes
{
public:
    virtual ~IServiceRoutes() = default;
    virtual void ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText) = 0;
    virtual void ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText) = 0;
    virtual void RefreshUsers(const UserSnapshots& vecUsers) = 0;
};
