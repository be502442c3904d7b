#pragma once

#include "service/IServiceRoutes.h"

#include <QMutex>
#include <QObject>

#include <vector>

// Carries the service's reports from the service's thread to this object's thread: each call
// is copied into a queue (names, texts and snapshots are values), and this object's thread
// replays the queue into its routes in order. A waiting users list is replaced by a newer one.
class CRouteQueue : public QObject, public IServiceRoutes
{
    Q_OBJECT
public:
    explicit CRouteQueue(IServiceRoutes* pTarget, QObject* pParent = nullptr);

    // Called on the service's thread.
    void ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void RefreshUsers(const UserSnapshots& vecUsers) override;

    // Hands everything queued so far to the target; on this object's thread. Runs by itself
    // soon after a report arrives.
    void Deliver();

private:
    struct SReport
    {
        enum class EKind
        {
            Server,
            Client,
            Users,
            Replaced
        };
        EKind m_eKind;
        std::time_t m_tTime = 0;
        QByteArray m_strName;
        int m_nIcon = -1;
        QByteArray m_strText;
        UserSnapshots m_vecUsers;
    };

    void Push(SReport report);

    IServiceRoutes* m_pTarget;
    QMutex m_mutex;
    std::vector<SReport> m_vecReports;  // guarded by m_mutex
    std::ptrdiff_t m_nUsersReport = -1; // the waiting users list's index, guarded
    bool m_bPosted = false;             // a delivery is on its way, guarded
};
