#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;

// Readiness of many sockets through one epoll set, watched by a single notifier: the event loop
// polls one descriptor however many connections there are, and a turn visits only the sockets
// that are ready. Level-triggered, so a turn may stop after a batch and the rest comes in the
// next turn. Lives in one thread; shared by a listener and its connections, which may outlive
// the listener while they close.
class CSocketPoller : public QObject
{
    Q_OBJECT
public:
    class IHandler
    {
    public:
        virtual void OnReadable() = 0;
        virtual void OnWritable() = 0;

    protected:
        ~IHandler() = default;
    };

    CSocketPoller();
    ~CSocketPoller() override;

    // Watches fd for pHandler with the given interests; false if the system refused it. A
    // socket with no interest at all is removed rather than kept: the system reports hang-ups
    // whatever the interests.
    bool Add(int fd, IHandler* pHandler, bool bRead, bool bWrite);
    void Modify(int fd, IHandler* pHandler, bool bRead, bool bWrite);
    // Stops watching fd before it is closed; events of this turn no longer reach pHandler.
    void Remove(int fd, IHandler* pHandler);

    static constexpr int kBatch = 1024;

private:
    void OnReady();

    int m_epoll = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    std::vector<struct epoll_event> m_vecEvents;
    int m_nDispatching = 0; // events of the current batch, while it is dispatched
};

using SocketPollerPtr = std::shared_ptr<CSocketPoller>;
