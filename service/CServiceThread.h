#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>

class CChatService;
class IServiceRoutes;

// A thread of its own for the chat service, with Qt's plain Unix event loop as headless has:
// nothing the starting thread waits for can hold up a relay. The service is created and
// destroyed on this thread; other threads reach it only through Call and Post.
class CServiceThread : public QThread
{
    Q_OBJECT
public:
    // pRoutes receives the service's reports on the service's thread; it must be safe to call
    // from there and outlive this object.
    explicit CServiceThread(IServiceRoutes* pRoutes, QObject* pParent = nullptr);
    ~CServiceThread() override;

    // Starts the thread; returns once the service exists.
    void Start();
    // Stops the service, lets the closing messages leave, then ends the thread. Later calls do
    // nothing.
    void Finish();

    // Runs fn with the service on its thread and waits until it has returned; nothing happens
    // before Start or after Finish.
    void Call(const std::function<void(CChatService&)>& fn) const;
    // Runs fn with the service on its thread later, without waiting.
    void Post(std::function<void(CChatService&)> fn) const;

protected:
    void run() override;

private:
    IServiceRoutes* m_pRoutes;
    std::atomic<CChatService*> m_pService = nullptr; // on the thread's stack while it runs
    QSemaphore m_semReady;
};
