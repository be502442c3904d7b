/*
 * Times how long a window takes to answer update() with a paint event. The timer keeps at most one
 * request open, the event filter closes it at the next paint, and the delays gather for the final
 * report.
 */
#include "tools/window-host/CRepaintProbe.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>

CRepaintProbe::CRepaintProbe(QWidget* pWindow, int nIntervalMs) : m_pWindow(pWindow)
{
    m_clock.start();
    pWindow->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, &CRepaintProbe::Request);
    m_timer.start(nIntervalMs);
}

void CRepaintProbe::Request()
{
    if (m_nRequestedNs >= 0) {
        ++m_nUnanswered; // still waiting: measured from the first request
        return;
    }
    m_nRequestedNs = m_clock.nsecsElapsed();
    m_pWindow->update();
}

bool CRepaintProbe::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Any paint of the window answers the request, whatever caused it. The filter runs before the
    // window handles the event, so painting time is not included.
    if (pWatched == m_pWindow && pEvent->type() == QEvent::Paint && m_nRequestedNs >= 0) {
        m_vecDelaysMs.push_back(static_cast<double>(m_clock.nsecsElapsed() - m_nRequestedNs) / 1e6);
        m_nRequestedNs = -1;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CRepaintProbe::Report() const
{
    std::vector<double> vecSorted = m_vecDelaysMs;
    std::sort(vecSorted.begin(), vecSorted.end());
    auto at = [&](double dFraction) {
        if (vecSorted.empty())
            return 0.0;
        // With 200 delays, p99 takes index 198, the second largest.
        const auto n = static_cast<std::size_t>(dFraction * static_cast<double>(vecSorted.size()));
        return vecSorted[std::min(n, vecSorted.size() - 1)];
    };
    std::fprintf(stderr,
                 "repaint: %zu requests, p50 %.1f ms, p99 %.1f ms, max %.1f ms, waited past the "
                 "next request %d times\n",
                 vecSorted.size(), at(0.5), at(0.99), vecSorted.empty() ? 0.0 : vecSorted.back(),
                 m_nUnanswered);
}
