// velinto-load's verdict against a small relay in this process that can drop one payload on
// its way to one receiver: a drop in the middle of the stream is a loss and a failed run.

#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "tests/support/CChildProcess.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace {

constexpr int kClients = 3;

// Greets every connection, welcomes a sign-in with a notice and one user-list entry per other
// connection to everyone, and relays payloads ('~' chat texts) to every other connection,
// except the one numbered m_nDrop (counted from 1 over all relayed copies), when set.
class CDroppingRelay
{
public:
    explicit CDroppingRelay(int nDrop) : m_nDrop(nDrop)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    bool Listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 Port() const { return m_server.serverPort(); }
    int Dropped() const { return m_nDropped; }

private:
    struct SPeer
    {
        QTcpSocket* m_pSocket = nullptr;
        CComDecoder m_decoder;
    };

    void Accept()
    {
        while (QTcpSocket* pSocket = m_server.nextPendingConnection()) {
            auto pPeer = std::make_unique<SPeer>();
            pPeer->m_pSocket = pSocket;
            SPeer* p = pPeer.get();
            m_vecPeers.push_back(std::move(pPeer));
            QObject::connect(pSocket, &QTcpSocket::readyRead, [this, p] { OnInput(*p); });
            pSocket->write(CComData(COM_SIGNIN, {}, 0, {}).Encode());
        }
    }

    void OnInput(SPeer& peer)
    {
        peer.m_decoder.Feed(peer.m_pSocket->readAll());
        CComData msg;
        while (peer.m_decoder.Next(msg) == CComDecoder::EResult::Message) {
            if (msg.m_nType == COM_SIGNIN)
                OnSignIn(peer, msg);
            else if (msg.m_nType == COM_CHAT && msg.m_strText.startsWith('~'))
                Relay(peer, msg);
        }
    }

    void OnSignIn(SPeer& peer, const CComData& msg)
    {
        peer.m_pSocket->write(
            CComData(COM_CHAT, {}, -1, msg.m_strName + " has signed in").Encode());
        const QByteArray entry = CComData(COM_USER, msg.m_strName, msg.m_nIcon, {}).Encode();
        for (const auto& pPeer : m_vecPeers) {
            for (std::size_t i = 1; i < m_vecPeers.size(); ++i)
                pPeer->m_pSocket->write(entry);
        }
    }

    void Relay(const SPeer& from, const CComData& msg)
    {
        const QByteArray bytes = msg.Encode();
        for (const auto& pPeer : m_vecPeers) {
            if (pPeer.get() == &from)
                continue;
            if (++m_nRelayed == m_nDrop) {
                ++m_nDropped;
                continue;
            }
            pPeer->m_pSocket->write(bytes);
        }
    }

    QTcpServer m_server;
    std::vector<std::unique_ptr<SPeer>> m_vecPeers;
    int m_nDrop;
    int m_nRelayed = 0;
    int m_nDropped = 0;
};

struct SLoadResult
{
    std::optional<int> m_nExit;
    QString m_strReport;
};

SLoadResult RunLoad(CDroppingRelay& relay)
{
    CChildProcess load;
    const QStringList args = {
        QStringLiteral("--port"),     QString::number(relay.Port()), QStringLiteral("--clients"),
        QString::number(kClients),    QStringLiteral("--senders"),   QStringLiteral("1"),
        QStringLiteral("--duration"), QStringLiteral("0.5"),         QStringLiteral("--threads"),
        QStringLiteral("1"),          QStringLiteral("--window"),    QStringLiteral("8"),
        QStringLiteral("--timeout"),  QStringLiteral("10")};
    if (!load.Start(QStringLiteral(VELINTO_LOAD_BINARY), args))
        return {};
    SLoadResult result;
    result.m_nExit = load.WaitForExit(30000);
    result.m_strReport = load.LastLineStartingWith(QStringLiteral("{"));
    return result;
}

TEST(LoadVerdict, RelayKeepingEveryPayloadIsClean)
{
    CDroppingRelay relay(0);
    ASSERT_TRUE(relay.Listen());
    const SLoadResult result = RunLoad(relay);
    EXPECT_EQ(result.m_nExit, 0) << result.m_strReport.toStdString();
    EXPECT_TRUE(result.m_strReport.contains(QStringLiteral("\"lost\":0,")))
        << result.m_strReport.toStdString();
    EXPECT_TRUE(result.m_strReport.contains(QStringLiteral("\"gaps\":0,")))
        << result.m_strReport.toStdString();
}

TEST(LoadVerdict, PayloadDroppedMidStreamIsLost)
{
    // The tenth copy: the fifth payload's second receiver, with more payloads after it.
    CDroppingRelay relay(10);
    ASSERT_TRUE(relay.Listen());
    const SLoadResult result = RunLoad(relay);
    ASSERT_EQ(relay.Dropped(), 1);
    EXPECT_EQ(result.m_nExit, 1) << result.m_strReport.toStdString();
    EXPECT_TRUE(result.m_strReport.contains(QStringLiteral("\"lost\":1,")))
        << result.m_strReport.toStdString();
    EXPECT_TRUE(result.m_strReport.contains(QStringLiteral("\"gaps\":1,")))
        << result.m_strReport.toStdString();
}

} // namespace
