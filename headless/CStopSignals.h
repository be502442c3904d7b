#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into the Qt signal raised, delivered on the thread that
// installed it (self-pipe: the handler only writes one byte). Also ignores SIGPIPE, so a peer
// that vanished cannot end the process. One instance per process.
class CStopSignals : public QObject
{
    Q_OBJECT
public:
    explicit CStopSignals(QObject* pParent = nullptr);
    ~CStopSignals() override;

    // While disabled, a signal that arrives waits and is reported once enabled again.
    void SetEnabled(bool bEnabled);

signals:
    void raised(int nSignal);

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
};
