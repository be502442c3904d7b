#pragma once

#include "service/CClientRecord.h"

#include <QByteArray>

#include <ctime>

// How the chat service reports to a front end (the main window or the console runner).
// Names and texts are Windows-1252 bytes; the icon is -1 for the server itself.
class IServiceRoutes
{
public:
    virtual ~IServiceRoutes() = default;
    virtual void ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText) = 0;
    virtual void ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText) = 0;
    virtual void RefreshUsers(const CClientList& lstClients) = 0;
};

// One line of a communication log, as a view receives it.
struct LogEntry
{
    QByteArray m_strTime;
    QByteArray m_strName;
    int m_nIcon = -1;
    QByteArray m_strText;

    static LogEntry Make(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText);
};
