#include "platform/gui/CSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr char kActivate[] = "activate\n";
// A request is one short line; anything longer is not one of ours.
constexpr qint64 kMaxRequest = 64;

} // namespace

CSingleInstance::CSingleInstance(const QString& strName, const QString& strFolder, int nWaitMs,
                                 QObject* pParent)
    : QObject(pParent), m_strName(strName), m_strFolder(strFolder)
{
    if (m_strFolder.isEmpty()) {
        // Per user: $XDG_RUNTIME_DIR, or a private folder Qt makes when it is not set.
        m_strFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QDir().mkpath(m_strFolder);
    m_pStartLock = std::make_unique<QLockFile>(FilePath(QStringLiteral(".start.lock")));
    m_pRunLock = std::make_unique<QLockFile>(FilePath(QStringLiteral(".lock")));
    // Held locks never age into stale ones; only a dead holder frees them.
    m_pStartLock->setStaleLockTime(0);
    m_pRunLock->setStaleLockTime(0);
    // Past the wait the start goes on anyway: the run lock still decides who runs.
    m_pStartLock->tryLock(nWaitMs);
}

CSingleInstance::~CSingleInstance()
{
    if (m_pServer)
        m_pServer->close();
}

bool CSingleInstance::IsAnotherRunning()
{
    if (m_pRunLock->isLocked() || m_pRunLock->tryLock(0))
        return false;
    return m_pRunLock->error() == QLockFile::LockFailedError;
}

bool CSingleInstance::ActivateOther(int nTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(nTimeoutMs))
        return false;
    socket.write(kActivate);
    const bool bSent = socket.waitForBytesWritten(nTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(nTimeoutMs);
    return bSent;
}

bool CSingleInstance::Publish()
{
    if (m_pServer)
        return true;
    if (!m_pRunLock->isLocked())
        return false;
    auto* pServer = new QLocalServer(this);
    pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the run lock, so a socket file left behind belongs to a dead instance.
    QLocalServer::removeServer(SocketPath());
    if (!pServer->listen(SocketPath())) {
        delete pServer;
        return false;
    }
    m_pServer = pServer;
    connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    m_pStartLock->unlock();
    return true;
}

QString CSingleInstance::DefaultName()
{
    return QStringLiteral("velinto-server");
}

QString CSingleInstance::SocketPath() const
{
    return FilePath(QStringLiteral(".socket"));
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        const auto OnReadyRead = [this, pSocket] {
            if (!pSocket->canReadLine()) {
                if (pSocket->bytesAvailable() > kMaxRequest)
                    pSocket->disconnectFromServer();
                return;
            }
            const QByteArray line = pSocket->readLine(kMaxRequest);
            pSocket->disconnectFromServer();
            if (line == kActivate)
                emit activateRequested();
        };
        connect(pSocket, &QLocalSocket::readyRead, this, OnReadyRead);
        OnReadyRead(); // the request may have arrived with the connection
    }
}

QString CSingleInstance::FilePath(const QString& strSuffix) const
{
    return QDir(m_strFolder).filePath(m_strName + strSuffix);
}
