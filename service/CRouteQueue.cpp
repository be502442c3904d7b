/*
 * Carries reports from the calling thread to the target, which is called in the thread this object
 * lives in. Each report method packs its arguments into a record that Push appends under the
 * mutex, posting Deliver to the event loop if none is pending. Deliver then takes the whole batch
 * and replays it in order.
 */
#include "service/CRouteQueue.h"

#include <QMutexLocker>

CRouteQueue::CRouteQueue(IServiceRoutes* pTarget, QObject* pParent)
    : QObject(pParent), m_pTarget(pTarget)
{
}

void CRouteQueue::ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                  const QByteArray& strText)
{
    Push({SReport::EKind::Server, tTime, strName, nIcon, strText, {}});
}

void CRouteQueue::ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                  const QByteArray& strText)
{
    Push({SReport::EKind::Client, tTime, strName, nIcon, strText, {}});
}

void CRouteQueue::RefreshUsers(const UserSnapshots& vecUsers)
{
    Push({SReport::EKind::Users, 0, {}, -1, {}, vecUsers});
}

void CRouteQueue::Push(SReport report)
{
    bool bPost = false;
    {
        const QMutexLocker lock(&m_mutex);
        if (report.m_eKind == SReport::EKind::Users) {
            // Only the newest list matters to the window; the older one need not be copied
            // through a blocked window's backlog.
            if (m_nUsersReport >= 0) {
                SReport& older = m_vecReports[static_cast<std::size_t>(m_nUsersReport)];
                // The entry stays as an empty placeholder, so the reports behind it need not move;
                // Deliver skips it.
                older.m_eKind = SReport::EKind::Replaced;
                older.m_vecUsers = {};
            }
            m_nUsersReport = static_cast<std::ptrdiff_t>(m_vecReports.size());
        }
        m_vecReports.push_back(std::move(report));
        // True just for the push that finds no delivery pending: three reports in a row post one
        // Deliver.
        bPost = !std::exchange(m_bPosted, true);
    }
    if (bPost)
        QMetaObject::invokeMethod(this, &CRouteQueue::Deliver, Qt::QueuedConnection);
}

void CRouteQueue::Deliver()
{
    std::vector<SReport> vecReports;
    {
        const QMutexLocker lock(&m_mutex);
        // Taking the batch out lets the target run without the lock, so a report pushed meanwhile
        // neither blocks nor disturbs the loop.
        vecReports.swap(m_vecReports);
        // The index referred to the batch just taken; kept, it would make the next users report
        // reach into the emptied vector.
        m_nUsersReport = -1;
        m_bPosted = false;
    }
    if (!m_pTarget)
        return;
    for (const SReport& report : vecReports) {
        switch (report.m_eKind) {
        case SReport::EKind::Server:
            m_pTarget->ShowServerEvent(report.m_tTime, report.m_strName, report.m_nIcon,
                                       report.m_strText);
            break;
        case SReport::EKind::Client:
            m_pTarget->ShowClientEvent(report.m_tTime, report.m_strName, report.m_nIcon,
                                       report.m_strText);
            break;
        case SReport::EKind::Users:
            m_pTarget->RefreshUsers(report.m_vecUsers);
            break;
        case SReport::EKind::Replaced:
            break;
        }
    }
}
