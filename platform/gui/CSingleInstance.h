#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// Keeps the program to one running instance per user. Three files in the user's runtime
// folder: a start lock, held from construction until Publish (or until the object goes
// away), so two starts at the same moment run one after the other; a run lock, held by the
// instance that found nobody else running; and the local socket through which later starts
// ask that instance to come forward. Locks of a process that died count as free.
//
//   CSingleInstance instance;
//   if (instance.IsAnotherRunning()) { instance.ActivateOther(); return 0; }
//   ... create and show the window ...
//   instance.Publish();   // keep the object alive while the window runs
class CSingleInstance : public QObject
{
    Q_OBJECT
public:
    // strName names the files (tests use their own); strFolder defaults to the user's runtime
    // folder. Waits up to nWaitMs while another start holds the start lock.
    explicit CSingleInstance(const QString& strName = DefaultName(),
                             const QString& strFolder = QString(), int nWaitMs = 30000,
                             QObject* pParent = nullptr);
    ~CSingleInstance() override;

    // True when another instance holds the run lock; otherwise this object takes it. A
    // folder where no lock can be made counts as nobody running.
    bool IsAnotherRunning();
    // Asks the running instance to come forward; true when it received the request.
    bool ActivateOther(int nTimeoutMs = 5000);
    // Starts answering later starts and lets them past the start lock. False when this object
    // does not hold the run lock or the socket cannot be opened.
    bool Publish();
    bool IsPublished() const { return m_pServer != nullptr; }

    static QString DefaultName();
    QString SocketPath() const;

signals:
    // A later start asked this instance to come forward. The window decides what that means
    // (restore from minimized and raise; stay hidden while it sits in the tray).
    void activateRequested();

private:
    void OnNewConnection();
    QString FilePath(const QString& strSuffix) const;

    QString m_strName;
    QString m_strFolder;
    std::unique_ptr<QLockFile> m_pStartLock;
    std::unique_ptr<QLockFile> m_pRunLock;
    QLocalServer* m_pServer = nullptr;
};
