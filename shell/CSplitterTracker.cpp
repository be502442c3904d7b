/*
 * Takes over the keyboard through an application-wide event filter until the user confirms or
 * cancels. The sizes read at construction are what a cancel restores. Finish clears m_pSplitter,
 * which idles the filter and makes IsTracking false, and leaves the deletion to the event loop
 * because it is called from within the filter.
 */
#include "shell/CSplitterTracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>

CSplitterTracker::CSplitterTracker(QSplitter* pSplitter)
    : QObject(pSplitter), m_pSplitter(pSplitter), m_lstOriginal(pSplitter->sizes())
{
    qApp->installEventFilter(this);
    pSplitter->setCursor(pSplitter->orientation() == Qt::Horizontal ? Qt::SplitHCursor
                                                                    : Qt::SplitVCursor);
}

void CSplitterTracker::Track(QSplitter* pSplitter)
{
    // Move works on the first two panes, so a splitter with fewer is refused.
    if (pSplitter && pSplitter->count() >= 2)
        new CSplitterTracker(pSplitter);
}

void CSplitterTracker::Move(int nDelta)
{
    QList<int> lstSizes = m_pSplitter->sizes();
    // Limits the step to what a pane can give up and keeps the total: with sizes 5 and 200, -8
    // becomes -5 and the request is 0 and 205.
    const int nMove = std::clamp(nDelta, -lstSizes[0], lstSizes[1]);
    lstSizes[0] += nMove;
    lstSizes[1] -= nMove;
    m_pSplitter->setSizes(lstSizes);
}

void CSplitterTracker::Finish(bool bKeep)
{
    if (m_pSplitter) {
        if (!bKeep)
            m_pSplitter->setSizes(m_lstOriginal);
        m_pSplitter->unsetCursor();
    }
    m_pSplitter.clear();
    qApp->removeEventFilter(this);
    deleteLater();
}

bool CSplitterTracker::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!m_pSplitter)
        return QObject::eventFilter(pWatched, pEvent);
    if (pEvent->type() == QEvent::MouseButtonPress) {
        Finish(false);
        // Returning false lets the click still reach its target.
        return false;
    }
    if (pEvent->type() != QEvent::KeyPress)
        return QObject::eventFilter(pWatched, pEvent);
    const bool bHorizontal = m_pSplitter->orientation() == Qt::Horizontal;
    switch (static_cast<QKeyEvent*>(pEvent)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // True for Left on a horizontal splitter and for Up on a vertical one; the other arrow is
        // swallowed without a move.
        if ((static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Left) == bHorizontal)
            Move(-kStep);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if ((static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Right) == bHorizontal)
            Move(kStep);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Finish(true);
        return true;
    case Qt::Key_Escape:
        Finish(false);
        return true;
    default:
        return true; // the keyboard belongs to the splitter while it moves
    }
}
