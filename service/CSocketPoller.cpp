/*
 * Multiplexes many sockets through one epoll descriptor, which a single QSocketNotifier hands to
 * the event loop. Registration stores the handler pointer in the event data, so a ready event
 * leads straight to its handler with no lookup by descriptor. Handlers may be removed while a
 * batch is being dispatched, so removal also edits the batch buffer.
 */
#include "service/CSocketPoller.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

epoll_event Event(CSocketPoller::IHandler* pHandler, bool bRead, bool bWrite)
{
    epoll_event ev{};
    ev.events = (bRead ? EPOLLIN : 0u) | (bWrite ? EPOLLOUT : 0u);
    ev.data.ptr = pHandler;
    return ev;
}

} // namespace

CSocketPoller::CSocketPoller() : m_vecEvents(kBatch)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        qWarning("velinto: epoll_create1: %s", std::strerror(errno));
        return;
    }
    m_pNotifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CSocketPoller::OnReady);
}

CSocketPoller::~CSocketPoller()
{
    // The notifier watches the epoll descriptor, so it goes before the close; left to the parent's
    // child cleanup, it would outlive the descriptor.
    delete m_pNotifier;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool CSocketPoller::Add(int fd, IHandler* pHandler, bool bRead, bool bWrite)
{
    epoll_event ev = Event(pHandler, bRead, bWrite);
    return m_epoll >= 0 && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) == 0;
}

void CSocketPoller::Modify(int fd, IHandler* pHandler, bool bRead, bool bWrite)
{
    epoll_event ev = Event(pHandler, bRead, bWrite);
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
}

void CSocketPoller::Remove(int fd, IHandler* pHandler)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    // The handler may be gone before the rest of the batch is dispatched.
    for (int i = 0; i < m_nDispatching; ++i) {
        if (m_vecEvents[i].data.ptr == pHandler)
            m_vecEvents[i].data.ptr = nullptr;
    }
}

void CSocketPoller::OnReady()
{
    // Timeout 0 keeps the event loop from blocking here. With 1500 sockets ready, one call takes
    // at most 1024; the descriptor stays readable, so the notifier fires again for the rest.
    const int n = ::epoll_wait(m_epoll, m_vecEvents.data(), kBatch, 0);
    m_nDispatching = std::max(n, 0);
    for (int i = 0; i < m_nDispatching; ++i) {
        const std::uint32_t nEvents = m_vecEvents[i].events;
        if (nEvents & EPOLLOUT) {
            if (auto* pHandler = static_cast<IHandler*>(m_vecEvents[i].data.ptr))
                pHandler->OnWritable();
        }
        // An error or hang-up is reported to the reader, which finds it with its next read.
        if (nEvents & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
            // The pointer is read afresh because OnWritable may have led to Remove, which clears
            // it.
            if (auto* pHandler = static_cast<IHandler*>(m_vecEvents[i].data.ptr))
                pHandler->OnReadable();
        }
    }
    m_nDispatching = 0;
}
