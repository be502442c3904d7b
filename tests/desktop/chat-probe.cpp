// Two chat clients on 127.0.0.1: both sign in, one sends a run of lines, the other must get
// every one in order within a time bound. The desktop stage runs it while a window of the
// program holds a dialog open. Exits 0 when every line came through.

#include "service/CComData.h"
#include "tests/support/CTestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 50;
constexpr int kTimeoutMs = 15000;

// Connects and signs in; the greeting and user lists that follow are left queued.
std::unique_ptr<CTestClient> SignIn(quint16 nPort, const QByteArray& strName)
{
    auto pClient = std::make_unique<CTestClient>(nPort);
    if (!pClient->IsConnected() || !pClient->Next(kTimeoutMs))
        return nullptr;
    pClient->Send(CComData(COM_SIGNIN, strName, 1, QByteArray()));
    return pClient;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 nPort = argc > 1 ? static_cast<quint16>(QByteArray(argv[1]).toUInt()) : 0;
    const std::unique_ptr<CTestClient> pAnn = SignIn(nPort, "ann");
    const std::unique_ptr<CTestClient> pBob = SignIn(nPort, "bob");
    if (!pAnn || !pBob) {
        std::fprintf(stderr, "could not connect and sign in on port %u\n", nPort);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kLines; ++i)
        pAnn->Send(CComData(COM_CHAT, "ann", 1, "line " + QByteArray::number(i)));
    int nNext = 0;
    while (nNext < kLines && timer.elapsed() < kTimeoutMs) {
        const std::optional<CComData> msg = pBob->Next(kTimeoutMs - int(timer.elapsed()));
        if (!msg)
            break;
        if (msg->m_nType == COM_CHAT &&
            msg->m_strText.endsWith("line " + QByteArray::number(nNext)))
            ++nNext;
    }
    std::printf("%d of %d lines relayed in %lld ms\n", nNext, kLines,
                static_cast<long long>(timer.elapsed()));
    return nNext == kLines ? 0 : 1;
}
