// Fuzzing of the listener and its registry over real loopback connections. Two listeners live
// for the whole process: one with the default limits, one with tight ones (small messages,
// little pending output, so refusals and slow-reader drops happen). Each input opens three
// connections to the first (a fourth slot can be opened past the client limit) and runs a
// script of steps on them: send bytes, close, reset, half-close, stop or resume reading, and
// the operator's kick, private message and stop. Socket buffers on both ends are small, so a
// client that stops reading soon leaves output queued on the server. Between steps the event loop
// runs until it is quiet. After every turn both registries must be consistent; after the script all
// connections are closed and the registries must empty themselves. What the clients receive must
// decode as a clean stream of messages.
//
// Script: a sequence of steps, each an op byte and its arguments. The op's top three bits are
// the action, its low two bits the slot, bit 4 the listener (for a connection that the step
// opens, and for the operator's commands). Sends carry a length byte and that many bytes; kick
// carries a name (length byte, bytes); the operator's private message a name and a text.

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "service/CClientRecord.h"
#include "service/CClientSocket.h"
#include "service/CClosingConnections.h"
#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "service/CServerSocket.h"
#include "service/IServiceRoutes.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kSlots = 4;
constexpr int kInitialSlots = 3;
constexpr int kMaxClients = 3;
constexpr int kMaxSteps = 48;
constexpr int kMaxOpens = 16;
constexpr int kListeners = 2;
constexpr std::uint8_t kTightBit = 0x10;
constexpr std::uint8_t kReadingBit = 0x04;
constexpr int kSocketBuffer = 1; // the kernel makes it its minimum

// Actions, the top three bits of an op byte.
enum EAction : std::uint8_t
{
    ActSend = 0,        // send, then run the loop until quiet
    ActSendHeld = 1,    // send without running the loop (bytes pile up with the next send)
    ActSendPatient = 2, // send, then run the loop until quiet and any pause is over
    ActHalfClose = 3,   // shut the client's write side; with bit 2, stop or resume reading
    ActClose = 4,       // close (FIN)
    ActReset = 5,       // close with a reset (RST)
    ActKick = 6,        // the operator kicks a name
    ActPrivate = 7,     // the operator's private message to a name; with slot 3, stop (CloseAll)
};

std::uint8_t Op(EAction eAction, int nSlot)
{
    return static_cast<std::uint8_t>((eAction << 5) | (nSlot & 3));
}

// With VELINTO_FUZZ_VERBOSE set, the server's log lines and what the clients receive are
// printed, to follow a saved input step by step.
const bool g_bVerbose = std::getenv("VELINTO_FUZZ_VERBOSE") != nullptr;

class CNoRoutes : public IServiceRoutes
{
public:
    void ShowServerEvent(std::time_t, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override
    {
        if (g_bVerbose)
            std::fprintf(stderr, "[server] %s (%d): %s\n", strName.constData(), nIcon,
                         strText.constData());
    }
    void ShowClientEvent(std::time_t, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override
    {
        if (g_bVerbose)
            std::fprintf(stderr, "[clients] %s (%d): %s\n", strName.constData(), nIcon,
                         strText.constData());
    }
    void RefreshUsers(const UserSnapshots& vecUsers) override
    {
        if (g_bVerbose)
            std::fprintf(stderr, "[users] %zu\n", vecUsers.size());
    }
};

// One client end: a non-blocking socket and the decoder of what the server sends it.
struct SClient
{
    int m_fd = -1;
    bool m_bEnded = false; // the server closed or reset the connection
    int m_nReceived = 0;   // messages received
    int m_nListener = 0;
    bool m_bReading = true;
    CComDecoder m_decoder;
};

class CHarness
{
public:
    CHarness()
    {
        SServiceLimits tight;
        tight.m_nMaxMessage = 300;
        tight.m_nMaxPending = 160;
        m_servers[0] = new CServerSocket(&m_routes, {}, &m_closing);
        m_servers[1] = new CServerSocket(&m_routes, tight, &m_closing);
        for (CServerSocket* pServer : m_servers)
            FUZZ_CHECK(pServer->StartListening(0, kMaxClients));
        m_pDispatcher = QThread::currentThread()->eventDispatcher();
        FUZZ_CHECK(m_pDispatcher);
        m_timerWake.setSingleShot(true);
        m_strServer = LoadWireString(IDS_SERVER_NAME);
    }

    void Run(const std::uint8_t* pInput, std::size_t nInput)
    {
        m_nOpens = 0;
        for (int i = 0; i < kInitialSlots; ++i)
            Open(m_clients[i], 0);
        Pump(false);
        std::size_t nPos = 0;
        const auto take = [&](std::size_t n) {
            const std::size_t nTake = std::min(n, nInput - nPos);
            const char* p = reinterpret_cast<const char*>(pInput + nPos);
            nPos += nTake;
            return QByteArray(p, static_cast<qsizetype>(nTake));
        };
        const auto takeString = [&]() {
            return nPos < nInput ? take(pInput[nPos++]) : QByteArray();
        };
        for (int nStep = 0; nStep < kMaxSteps && nPos < nInput; ++nStep) {
            const std::uint8_t nOp = pInput[nPos++];
            if (g_bVerbose)
                std::fprintf(stderr, "step %d: action %d, slot %d\n", nStep, nOp >> 5, nOp & 3);
            SClient& client = m_clients[nOp & 3];
            const int nListener = (nOp & kTightBit) ? 1 : 0;
            CServerSocket* pServer = m_servers[nListener];
            switch (static_cast<EAction>(nOp >> 5)) {
            case ActSend:
            case ActSendHeld:
            case ActSendPatient: {
                const QByteArray bytes = takeString();
                Send(client, nListener, bytes);
                if ((nOp >> 5) != ActSendHeld)
                    Pump((nOp >> 5) == ActSendPatient);
                break;
            }
            case ActHalfClose:
                if (nOp & kReadingBit)
                    client.m_bReading = !client.m_bReading;
                else if (client.m_fd >= 0)
                    ::shutdown(client.m_fd, SHUT_WR);
                Pump(false);
                break;
            case ActClose:
                CloseClient(client, false);
                Pump(false);
                break;
            case ActReset:
                CloseClient(client, true);
                Pump(false);
                break;
            case ActKick:
                pServer->KickClient(takeString());
                Pump(false);
                break;
            case ActPrivate:
                if ((nOp & 3) == 3) {
                    pServer->CloseAll();
                } else {
                    const QByteArray strName = takeString();
                    pServer->SendPrivate(strName, takeString());
                }
                Pump(false);
                break;
            }
        }
        Finish();
    }

private:
    void Open(SClient& client, int nListener)
    {
        if (client.m_fd >= 0 || m_nOpens >= kMaxOpens)
            return;
        ++m_nOpens;
        client = SClient();
        client.m_nListener = nListener;
        client.m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        FUZZ_CHECK(client.m_fd >= 0);
        ::setsockopt(client.m_fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_servers[nListener]->serverPort());
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int r = ::connect(client.m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        FUZZ_CHECK(r == 0 || errno == EINPROGRESS);
        // The handshake on loopback is done at once unless the kernel's queue is full.
        pollfd pfd{client.m_fd, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
    }

    void CloseClient(SClient& client, bool bReset)
    {
        if (client.m_fd < 0)
            return;
        if (bReset) {
            const linger lin{1, 0};
            ::setsockopt(client.m_fd, SOL_SOCKET, SO_LINGER, &lin, sizeof lin);
        }
        ::close(client.m_fd);
        client.m_fd = -1;
    }

    void Send(SClient& client, int nListener, const QByteArray& bytes)
    {
        if (client.m_bEnded)
            CloseClient(client, false);
        Open(client, nListener);
        if (client.m_fd < 0)
            return;
        qsizetype nSent = 0;
        for (int nTry = 0; nTry < 16 && nSent < bytes.size(); ++nTry) {
            const ssize_t n = ::send(client.m_fd, bytes.constData() + nSent,
                                     static_cast<std::size_t>(bytes.size() - nSent), MSG_NOSIGNAL);
            if (n > 0) {
                nSent += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                                 errno == ENOTCONN)) {
                pollfd pfd{client.m_fd, POLLOUT, 0};
                ::poll(&pfd, 1, 5);
            } else {
                return; // the server has gone; the bytes are lost as they would be
            }
        }
    }

    // Reads what the server sent to every client; true if anything arrived.
    bool ReadClients()
    {
        bool bAny = false;
        for (SClient& client : m_clients) {
            for (int nRead = 0;
                 nRead < 64 && client.m_fd >= 0 && !client.m_bEnded && client.m_bReading; ++nRead) {
                const ssize_t n =
                    ::recv(client.m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
                if (n > 0) {
                    bAny = true;
                    Received(client, n);
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                              errno == ENOTCONN))
                    break;
                bAny = true;
                client.m_bEnded = true;
                // An orderly close leaves no message cut short (unless the tight listener
                // dropped output that a slow reader had not taken).
                if (n == 0 && client.m_nListener == 0)
                    FUZZ_CHECK(client.m_decoder.IsBufferEmpty());
            }
        }
        return bAny;
    }

    void Received(SClient& client, ssize_t n)
    {
        client.m_decoder.Feed(m_buffer.data(), n);
        CComData msg;
        for (int i = 0; i < 4096; ++i) {
            const CComDecoder::EResult r = client.m_decoder.Next(msg);
            FUZZ_CHECK(r != CComDecoder::EResult::Violation);
            if (r == CComDecoder::EResult::NeedMore)
                break;
            // Every connection hears the greeting or the refusal first.
            if (client.m_nReceived == 0)
                FUZZ_CHECK(msg.m_nType == COM_SIGNIN || msg.m_nType == COM_CLOSED);
            FUZZ_CHECK(msg.m_nType >= COM_SIGNIN && msg.m_nType <= COM_PRIVATE);
            if (g_bVerbose)
                std::fprintf(stderr, "  slot %d <- kind %d, %s (%d): %s\n",
                             int(&client - m_clients.data()), msg.m_nType,
                             msg.m_strName.constData(), msg.m_nIcon, msg.m_strText.constData());
            ++client.m_nReceived;
        }
    }

    void CheckRegistry(const CServerSocket* pServer) const
    {
        FUZZ_CHECK(pServer->GetMessageCount() >= 0);
        FUZZ_CHECK(pServer->GetClientCount() >= 0);
        FUZZ_CHECK(pServer->GetClientCount() <= kMaxClients);
        const CClientList* pList = pServer->GetClients();
        FUZZ_CHECK((pList == nullptr) == (pServer->GetClientCount() == 0));
        if (!pList) {
            FUZZ_CHECK(pServer->GetMessageCount() == 0);
            return;
        }
        qsizetype nHistory = 0;
        QSet<QByteArray> setNames;
        for (const auto& pRecord : *pList) {
            FUZZ_CHECK(pRecord);
            FUZZ_CHECK(pRecord->Socket());
            FUZZ_CHECK(pRecord->Socket()->Record() == pRecord.get());
            FUZZ_CHECK(pRecord->Socket()->IsOpen());
            FUZZ_CHECK(pRecord->m_strName != m_strServer);
            if (!pRecord->m_strName.isEmpty()) {
                FUZZ_CHECK(!setNames.contains(pRecord->m_strName));
                setNames.insert(pRecord->m_strName);
            }
            nHistory += pRecord->m_lstMessages.size();
        }
        FUZZ_CHECK(nHistory == pServer->GetMessageCount());
    }

    bool AnyPaused() const { return m_servers[0]->IsPaused() || m_servers[1]->IsPaused(); }

    bool AllEmpty() const
    {
        return m_servers[0]->GetClientCount() == 0 && m_servers[1]->GetClientCount() == 0;
    }

    // Lets the loop run with a bound: returns within a few milliseconds even if nothing comes.
    void WaitBriefly()
    {
        m_timerWake.start(2);
        m_pDispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        m_timerWake.stop();
    }

    // One turn of the loop; true if anything happened.
    bool Turn()
    {
        // The server's end of each connection gets a small send buffer too (the kernel keeps
        // the setting once made; repeating it is harmless).
        for (const CServerSocket* pServer : m_servers) {
            if (const CClientList* pList = pServer->GetClients()) {
                for (const auto& pRecord : *pList)
                    ::setsockopt(static_cast<int>(pRecord->Socket()->Descriptor()), SOL_SOCKET,
                                 SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
            }
        }
        bool bBusy = m_pDispatcher->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bBusy = ReadClients() || bBusy;
        for (const CServerSocket* pServer : m_servers)
            CheckRegistry(pServer);
        return bBusy;
    }

    // Runs the loop until two turns in a row find nothing to do; with `bThroughPause` also
    // until the server's pause is over.
    void Pump(bool bThroughPause)
    {
        const QDeadlineTimer deadline(2000);
        int nQuiet = 0;
        for (int nTurn = 0; nTurn < 4000 && !deadline.hasExpired(); ++nTurn) {
            const bool bBusy = Turn();
            if (bThroughPause && AnyPaused()) {
                nQuiet = 0;
                WaitBriefly();
                continue;
            }
            nQuiet = bBusy ? 0 : nQuiet + 1;
            if (nQuiet >= 2)
                return;
        }
    }

    // Closes every client and waits, with a bound, until the registry and the connections
    // that linger after closing are all gone.
    void Finish()
    {
        for (SClient& client : m_clients)
            CloseClient(client, true);
        const QDeadlineTimer deadline(5000);
        int nQuiet = 0;
        for (int nTurn = 0; nTurn < 10000 && !deadline.hasExpired(); ++nTurn) {
            const bool bBusy = Turn();
            const bool bDone = AllEmpty() && !AnyPaused() && m_closing.IsEmpty();
            nQuiet = bBusy || !bDone ? 0 : nQuiet + 1;
            if (nQuiet >= 2)
                break;
            if (!bBusy)
                WaitBriefly();
        }
        for (const CServerSocket* pServer : m_servers) {
            FUZZ_CHECK(pServer->GetClientCount() == 0);
            FUZZ_CHECK(pServer->GetMessageCount() == 0);
            FUZZ_CHECK(!pServer->IsPaused());
        }
        FUZZ_CHECK(m_closing.IsEmpty());
    }

    CNoRoutes m_routes;
    CClosingConnections m_closing;
    std::array<CServerSocket*, kListeners> m_servers{};
    QAbstractEventDispatcher* m_pDispatcher = nullptr;
    QTimer m_timerWake;
    QByteArray m_strServer;
    std::array<SClient, kSlots> m_clients;
    int m_nOpens = 0;
    std::array<char, 64 * 1024> m_buffer{};
};

CHarness& Harness()
{
    // Both live for the whole process, like the program's own.
    static int argc = 1;
    static char name[] = "fuzz_registry";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* pApp =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    static CHarness* pHarness = new CHarness;
    (void)pApp;
    return *pHarness;
}

// Builds scripts for the starting inputs.
class CScript
{
public:
    // Sends the bytes in pieces of at most 255 bytes.
    CScript& Send(int nSlot, const QByteArray& bytes, EAction eAction = ActSendPatient)
    {
        qsizetype nPos = 0;
        do {
            const qsizetype n = std::min<qsizetype>(255, bytes.size() - nPos);
            m_bytes += char(Op(eAction, nSlot) | m_nListenerBit);
            m_bytes += char(n);
            m_bytes += bytes.mid(nPos, n);
            nPos += n;
        } while (nPos < bytes.size());
        return *this;
    }
    CScript& Do(EAction eAction, int nSlot)
    {
        m_bytes += char(Op(eAction, nSlot) | m_nListenerBit);
        return *this;
    }
    CScript& Kick(const QByteArray& strName)
    {
        m_bytes += char(Op(ActKick, 0) | m_nListenerBit);
        return String(strName);
    }
    CScript& Private(const QByteArray& strName, const QByteArray& strText)
    {
        m_bytes += char(Op(ActPrivate, 0) | m_nListenerBit);
        return String(strName).String(strText);
    }
    CScript& ToggleReading(int nSlot)
    {
        m_bytes += char(Op(ActHalfClose, nSlot) | kReadingBit | m_nListenerBit);
        return *this;
    }
    // The steps that follow open connections to (and command) the tight listener.
    CScript& Tight()
    {
        m_nListenerBit = kTightBit;
        return *this;
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    CScript& String(const QByteArray& str)
    {
        m_bytes += char(str.size());
        m_bytes += str;
        return *this;
    }

    QByteArray m_bytes;
    std::uint8_t m_nListenerBit = 0;
};

QByteArray Message(qint32 nType, const QByteArray& strName, qint32 nIcon, const QByteArray& strText)
{
    return CComData(nType, strName, nIcon, strText).Encode();
}

} // namespace

extern "C" int VELINTO_FUZZ_ENTRY(const std::uint8_t* pInput, std::size_t nInput)
{
    Harness().Run(pInput, nInput);
    return 0;
}

// Starting inputs: whole sessions with valid messages, and the ways a connection can end.
std::vector<std::pair<const char*, QByteArray>> FuzzRegistrySeeds()
{
    const QByteArray alice = Message(COM_SIGNIN, "Alice", 3, "");
    const QByteArray bob = Message(COM_SIGNIN, "Bob", 5, "");
    const QByteArray carol = Message(COM_SIGNIN, "Carol", 2, "");
    const QByteArray session = CScript()
                                   .Send(0, alice)
                                   .Send(1, bob)
                                   .Send(0, Message(COM_CHAT, "Alice", 3, "hello"))
                                   .Send(0, Message(COM_PRIVATE, "Alice", 3, "Bob: hi"))
                                   .Send(1, Message(COM_PRIVATE, "Bob", 5, "Nobody: lost"))
                                   .Send(1, Message(COM_SIGNOUT, "Bob", 5, ""))
                                   .Send(0, Message(COM_SIGNOUT, "Alice", 3, ""))
                                   .Bytes();
    const QByteArray refusals = CScript()
                                    .Send(0, Message(COM_SIGNIN, "Server", 1, ""))
                                    .Send(1, alice)
                                    .Send(2, alice)
                                    .Send(1, alice)
                                    .Send(1, carol)
                                    .Send(2, bob)
                                    .Send(2, Message(COM_SIGNOUT, "Alice", 5, ""))
                                    .Send(2, Message(COM_CHAT, "Alice", 5, "not mine"))
                                    .Bytes();
    const QByteArray operatorCommands = CScript()
                                            .Send(0, alice)
                                            .Send(1, bob)
                                            .Private("Bob", "from the operator")
                                            .Kick("Bob")
                                            .Kick("Nobody")
                                            .Send(0, Message(COM_CHAT, "Alice", 3, "still here"))
                                            .Do(ActPrivate, 3)
                                            .Bytes();
    const QByteArray chatThenOut =
        Message(COM_CHAT, "Carol", 2, "bye") + Message(COM_SIGNOUT, "Carol", 2, "");
    const QByteArray pieces = CScript()
                                  .Send(0, carol.left(4), ActSendHeld)
                                  .Send(0, carol.mid(4, 6), ActSend)
                                  .Send(0, carol.mid(10), ActSendPatient)
                                  .Send(0, chatThenOut)
                                  .Send(1, bob.left(9))
                                  .Do(ActHalfClose, 1)
                                  .Send(2, alice)
                                  .Do(ActReset, 2)
                                  .Bytes();
    const QByteArray violations =
        CScript()
            .Send(0, QByteArray::fromHex("fffefffffeff0300"))
            .Send(1, Message(COM_CHAT, "", 0, "nobody") + QByteArray::fromHex("ffffffffffff7f"))
            .Send(2, Message(0, "a", 0, "") + Message(8, "b", 0, "") + Message(-1, "c", 0, ""))
            .Bytes();
    const QByteArray limit = CScript()
                                 .Send(0, alice)
                                 .Send(3, bob)
                                 .Do(ActClose, 1)
                                 .Send(3, bob)
                                 .Send(3, Message(COM_CHAT, "Bob", 5, "in at last"))
                                 .Bytes();
    // "Zoé" in 16-bit characters signs in; the chat uses the name as it was converted.
    QByteArray wide = QByteArray::fromHex("fffeff03") + QByteArray("Z\0o\0\xe9\0", 6);
    wide += QByteArray::fromHex("04000000") + QByteArray::fromHex("00") +
            QByteArray::fromHex("01000000") + QByteArray::fromHex("00") +
            QByteArray::fromHex("0000000000000000");
    const QByteArray wideSession = CScript()
                                       .Send(0, wide)
                                       .Send(0, Message(COM_CHAT, "Zo\xe9", 4, "bonjour"))
                                       .Send(1, alice)
                                       .Send(1, Message(COM_PRIVATE, "Alice", 3, "Zo\xe9: salut"))
                                       .Bytes();
    const QByteArray duringPause = CScript()
                                       .Send(0, alice, ActSend)
                                       .Send(1, bob, ActSend)
                                       .Send(0, Message(COM_CHAT, "Alice", 3, "early"), ActSend)
                                       .Kick("Alice")
                                       .Send(1, Message(COM_SIGNOUT, "Bob", 5, ""), ActSend)
                                       .Do(ActClose, 2)
                                       .Bytes();
    const QByteArray tight = CScript()
                                 .Do(ActReset, 0)
                                 .Do(ActReset, 1)
                                 .Tight()
                                 .Send(0, alice)
                                 .Send(1, bob)
                                 .Send(0, Message(COM_CHAT, "Alice", 3, QByteArray(150, 'a')))
                                 .Send(1, Message(COM_CHAT, "Bob", 5, QByteArray(290, 'b')))
                                 .Send(3, carol)
                                 .Private("Carol", QByteArray(200, 'c'))
                                 .Kick("Alice")
                                 .Bytes();
    CScript slow;
    slow.Send(0, alice).Send(1, bob).ToggleReading(1);
    for (int i = 0; i < 6; ++i) {
        slow.Send(0, Message(COM_CHAT, "Alice", 3, QByteArray(200, char('a' + i))))
            .Private("Bob", QByteArray(200, char('k' + i)));
    }
    slow.Kick("Bob").Send(0, Message(COM_CHAT, "Alice", 3, "after the kick")).ToggleReading(1);
    // Bob's chat line waits out Alice's sign-in pause; Bob is kicked and gone before it ends.
    const QByteArray kickDeferred = CScript()
                                        .Send(1, bob)
                                        .Send(0, alice, ActSend)
                                        .Send(1, Message(COM_CHAT, "Bob", 5, "waiting"), ActSend)
                                        .Kick("Bob")
                                        .Do(ActReset, 1)
                                        .Send(0, Message(COM_CHAT, "Alice", 3, "after"))
                                        .Bytes();
    return {
        {"session", session},
        {"kick-deferred-reader", kickDeferred},
        {"slow-reader", slow.Bytes()},
        {"tight-limits", tight},
        {"refusals", refusals},
        {"operator", operatorCommands},
        {"pieces", pieces},
        {"violations", violations},
        {"limit", limit},
        {"wide-session", wideSession},
        {"during-pause", duringPause},
    };
}
