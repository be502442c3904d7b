#pragma once

#include "service/CComData.h"

#include <QByteArrayList>

#include <ctime>
#include <memory>
#include <vector>

class CClientSocket;

// One registry entry per accepted connection: name and icon from the sign-in, the peer's
// address and port, the accept time and the history lines ("time;text", oldest first).
// The entry owns its connection: the connection knows its entry from the entry's creation,
// and the entry's end closes the connection (gracefully; it deletes itself once its last
// bytes have left).
class CClientRecord : public CComData
{
public:
    explicit CClientRecord(CClientSocket* pSocket);
    ~CClientRecord();
    CClientRecord(const CClientRecord&) = delete;
    CClientRecord& operator=(const CClientRecord&) = delete;

    CClientSocket* Socket() const { return m_pSocket.get(); }

    std::time_t m_tConnect = 0;
    QByteArrayList m_lstMessages;
    qsizetype m_nHistoryBytes = 0; // the lines' sizes together
    int m_nMessageCount = 0;       // lines ever added, kept or dropped since
    // Times (steady clock, ms) of the connection's recent sign-ins, oldest first.
    std::vector<qint64> m_vecSignIns;

private:
    struct SClose
    {
        void operator()(CClientSocket* pSocket) const;
    };
    std::unique_ptr<CClientSocket, SClose> m_pSocket;
};

using CClientList = std::vector<std::unique_ptr<CClientRecord>>;
