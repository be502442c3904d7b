#pragma once

#include <QObject>

// Holds the connections that are closed but still handing their last bytes to their peers.
// Each one is a child until it deletes itself; destroying the holder ends the rest at once.
// It outlives the listener, so a stop can wait for the closing messages to leave.
class CClosingConnections : public QObject
{
    Q_OBJECT
public:
    explicit CClosingConnections(QObject* pParent = nullptr);

    bool IsEmpty() const { return children().isEmpty(); }

signals:
    // The last closing connection is gone.
    void drained();

protected:
    void childEvent(QChildEvent* pEvent) override;
};
