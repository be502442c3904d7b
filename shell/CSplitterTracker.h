#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSplitter>

// Moves a splitter's bar from the keyboard: the arrow keys move it, Enter keeps the new
// position, Escape (or a click) puts it back.
class CSplitterTracker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStep = 8;

    explicit CSplitterTracker(QSplitter* pSplitter);
    // Starts tracking; the object deletes itself when tracking ends.
    static void Track(QSplitter* pSplitter);
    bool IsTracking() const { return m_pSplitter != nullptr; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Move(int nDelta);
    void Finish(bool bKeep);

    QPointer<QSplitter> m_pSplitter;
    QList<int> m_lstOriginal;
};
