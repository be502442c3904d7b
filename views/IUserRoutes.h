#pragma once

#include "service/SUserSnapshot.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <ctime>

// What the three views of the "Client's" tab ask of the main frame. The views never reach the
// chat service or each other directly; the frame forwards each request to the right place.
class IUserRoutes
{
public:
    virtual ~IUserRoutes() = default;

    // The registry's entries as they are now, or null while the server is stopped or nobody
    // is connected.
    virtual const UserSnapshots* GetClientList() const = 0;
    // Fills the user details view; the three texts are shown as they are.
    virtual void ShowUserDetails(const QString& strAddress, const QString& strPort,
                                 const QString& strCount, std::time_t tConnect) = 0;
    // Fills the message history view with a user's history ("time;text", oldest first).
    virtual void ShowUserMessages(const QByteArrayList& lstMessages) = 0;
    // Empties the user details view and the message history view.
    virtual void ClearUserViews() = 0;
    // Disconnects the user of that screen name (Windows-1252).
    virtual void KickUser(const QByteArray& strName) = 0;
    // The operator's private message to one user; both texts in Windows-1252.
    virtual void SendPrivateMessage(const QByteArray& strName, const QByteArray& strText) = 0;
};
