// One running instance per user: the check, the activation request and serialised starts.

#include "platform/gui/CSingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace {

QString UniqueName()
{
    return QStringLiteral("velinto-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A temporary folder with a short path, so the socket path stays within the system's limit.
class SingleInstance : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::unique_ptr<CSingleInstance> Make(const QString& strName, int nWaitMs = 30000)
    {
        return std::make_unique<CSingleInstance>(strName, m_dir.path(), nWaitMs);
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/vsi-XXXXXX")};
};

TEST_F(SingleInstance, SecondStartFindsTheFirstAndAsksItToComeForward)
{
    const QString strName = UniqueName();
    std::unique_ptr<CSingleInstance> pFirst = Make(strName);
    EXPECT_FALSE(pFirst->IsAnotherRunning());
    ASSERT_TRUE(pFirst->Publish());
    EXPECT_TRUE(pFirst->IsPublished());
    QSignalSpy spy(pFirst.get(), &CSingleInstance::activateRequested);

    std::unique_ptr<CSingleInstance> pSecond = Make(strName);
    EXPECT_TRUE(pSecond->IsAnotherRunning());
    EXPECT_FALSE(pSecond->Publish()); // it does not hold the run lock
    EXPECT_TRUE(pSecond->ActivateOther());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.size(), 1);

    // Another name is another program.
    std::unique_ptr<CSingleInstance> pOther = Make(UniqueName());
    EXPECT_FALSE(pOther->IsAnotherRunning());
}

TEST_F(SingleInstance, AfterTheFirstEndsTheNextStartRuns)
{
    const QString strName = UniqueName();
    {
        std::unique_ptr<CSingleInstance> pFirst = Make(strName);
        ASSERT_FALSE(pFirst->IsAnotherRunning());
        ASSERT_TRUE(pFirst->Publish());
    }
    std::unique_ptr<CSingleInstance> pNext = Make(strName, 0);
    EXPECT_FALSE(pNext->IsAnotherRunning());
    EXPECT_TRUE(pNext->Publish());
}

TEST_F(SingleInstance, NobodyToActivate)
{
    std::unique_ptr<CSingleInstance> pLone = Make(UniqueName());
    EXPECT_FALSE(pLone->ActivateOther(1000));
}

TEST_F(SingleInstance, OnlyTheActivationRequestActivates)
{
    const QString strName = UniqueName();
    std::unique_ptr<CSingleInstance> pFirst = Make(strName);
    ASSERT_FALSE(pFirst->IsAnotherRunning());
    ASSERT_TRUE(pFirst->Publish());
    QSignalSpy spy(pFirst.get(), &CSingleInstance::activateRequested);

    for (const QByteArray& garbage :
         {QByteArray("hello\n"), QByteArray("activate"), QByteArray(4096, 'a')}) {
        QLocalSocket socket;
        socket.connectToServer(pFirst->SocketPath());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(garbage);
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
    }
    // The genuine request after the garbage is the only one that counts.
    std::unique_ptr<CSingleInstance> pSecond = Make(strName);
    ASSERT_TRUE(pSecond->IsAnotherRunning());
    ASSERT_TRUE(pSecond->ActivateOther());
    ASSERT_TRUE(spy.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.size(), 1);
}

// Runs this test program in its single-instance child role (see TestModule.cpp).
std::unique_ptr<QProcess> StartChild(const QString& strName, const QString& strFolder, int nDelayMs)
{
    auto pProcess = std::make_unique<QProcess>();
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--instance-child"), strName, strFolder, QString::number(nDelayMs)});
    return pProcess;
}

TEST_F(SingleInstance, TwoStartsAtTheSameMomentAreSerialised)
{
    const QString strName = UniqueName();
    // Both start at once; whichever gets in first takes a while before it publishes, so the
    // other arrives while it is half started.
    std::unique_ptr<QProcess> pA = StartChild(strName, m_dir.path(), 700);
    std::unique_ptr<QProcess> pB = StartChild(strName, m_dir.path(), 700);
    ASSERT_TRUE(pA->waitForFinished(30000));
    ASSERT_TRUE(pB->waitForFinished(30000));
    const QByteArray outA = pA->readAllStandardOutput();
    const QByteArray outB = pB->readAllStandardOutput();
    const QByteArray first = "published\nactivate-requested\n";
    const QByteArray second = "activated-other\n";
    EXPECT_TRUE((outA == first && outB == second) || (outA == second && outB == first))
        << "A: " << outA.constData() << "B: " << outB.constData();
    EXPECT_EQ(pA->exitCode(), 0);
    EXPECT_EQ(pB->exitCode(), 0);
}

TEST_F(SingleInstance, LocksOfAKilledInstanceAreFree)
{
    const QString strName = UniqueName();
    // The child takes both locks and then sleeps long before publishing: it dies holding them.
    std::unique_ptr<QProcess> pChild = StartChild(strName, m_dir.path(), 60000);
    ASSERT_TRUE(pChild->waitForStarted(10000));
    // The run lock is taken after the start lock; once its file names the child, the child
    // holds both. (The file exists a moment before its contents are written.)
    const QString strRunLock = m_dir.filePath(strName + QStringLiteral(".lock"));
    const auto HeldByChild = [&] {
        qint64 nPid = 0;
        QString strHost, strApp;
        return QLockFile(strRunLock).getLockInfo(&nPid, &strHost, &strApp) &&
               nPid == pChild->processId();
    };
    for (int i = 0; i < 400 && !HeldByChild(); ++i)
        pChild->waitForFinished(50);
    ASSERT_TRUE(HeldByChild());
    pChild->kill();
    ASSERT_TRUE(pChild->waitForFinished(10000));

    std::unique_ptr<CSingleInstance> pNext = Make(strName);
    EXPECT_FALSE(pNext->IsAnotherRunning());
    EXPECT_TRUE(pNext->Publish());
}

} // namespace
