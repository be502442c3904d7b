#include "service/CServiceThread.h"

#include "service/CChatService.h"

namespace {

// Threads started while it is set get Qt's plain Unix event dispatcher instead of GLib's; the
// main thread's loop is not affected. The plain loop sends posted events (the per-turn flush)
// before it polls again.
constexpr char kPlainLoopVariable[] = "QT_NO_THREADED_GLIB";

} // namespace

CServiceThread::CServiceThread(IServiceRoutes* pRoutes, QObject* pParent)
    : QThread(pParent), m_pRoutes(pRoutes)
{
    setObjectName(QStringLiteral("chat service"));
}

CServiceThread::~CServiceThread()
{
    Finish();
}

void CServiceThread::Start()
{
    if (isRunning())
        return;
    const bool bSet = !qEnvironmentVariableIsSet(kPlainLoopVariable);
    if (bSet)
        qputenv(kPlainLoopVariable, "1");
    start();
    m_semReady.acquire();
    if (bSet)
        qunsetenv(kPlainLoopVariable);
}

void CServiceThread::Finish()
{
    if (!isRunning())
        return;
    quit();
    wait();
}

void CServiceThread::run()
{
    CChatService service(m_pRoutes);
    m_pService = &service;
    m_semReady.release();
    exec();
    service.StopAndDrain();
    m_pService = nullptr;
}

void CServiceThread::Call(const std::function<void(CChatService&)>& fn) const
{
    CChatService* pService = m_pService;
    if (!pService)
        return;
    if (QThread::currentThread() == this) {
        fn(*pService);
        return;
    }
    QMetaObject::invokeMethod(
        pService, [pService, &fn] { fn(*pService); }, Qt::BlockingQueuedConnection);
}

void CServiceThread::Post(std::function<void(CChatService&)> fn) const
{
    CChatService* pService = m_pService;
    if (!pService)
        return;
    QMetaObject::invokeMethod(
        pService, [pService, fn = std::move(fn)] { fn(*pService); }, Qt::QueuedConnection);
}
