#pragma once

#include "service/SUserSnapshot.h"

#include <QByteArray>

#include <ctime>

// What a machine log adds to a server-log line about one connection: what kind of line it is
// and the peer's address and port (empty for a server fault). The window shows none of it.
struct SPeerEvent
{
    enum class EKind
    {
        Accepted, // a connection was accepted (a line only a machine log has)
        Info,     // signed in, signed out, closed by the server
        Refused,  // refused: client limit, a name too long
        Dropped,  // removed without a sign-out: bad input, cut short, slow reader, timeout
        Ended,    // a connection that never signed in has ended (a machine log's line only)
        Error     // a fault of the server itself, about no one connection (out of descriptors)
    };
    EKind m_eKind = EKind::Info;
    QByteArray m_strAddress;
    int m_nPort = 0;
};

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
    // A server-log line about one connection. By default it is shown as ShowServerEvent
    // shows it, and the kinds only a machine log has are left out.
    virtual void ShowPeerEvent(std::time_t tTime, const SPeerEvent& peer, const QByteArray& strName,
                               int nIcon, const QByteArray& strText);
};
