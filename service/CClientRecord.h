#pragma once

#include "service/CComData.h"

#include <QByteArrayList>

#include <ctime>
#include <memory>
#include <vector>

class CClientSocket;

// One registry entry per accepted connection: name and icon from the sign-in, the peer's
// address and port, the accept time and the history lines ("time;text", oldest first).
class CClientRecord : public CComData
{
public:
    CClientSocket* m_pSocket = nullptr; // the entry's connection
    std::time_t m_tConnect = 0;
    QByteArrayList m_lstMessages;
    qsizetype m_nHistoryBytes = 0; // the lines' sizes together
    int m_nMessageCount = 0;       // lines ever added, kept or dropped since
    // Times (steady clock, ms) of the connection's recent sign-ins, oldest first.
    std::vector<qint64> m_arrSignIns;
};

using CClientList = std::vector<std::unique_ptr<CClientRecord>>;
