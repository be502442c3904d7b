#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <ctime>
#include <vector>

// What a front end may know of one registry entry, copied out at one moment: the name and
// icon of the sign-in (empty and 0 before it), the peer's address and port, the accept time
// and the history lines ("time;text", oldest first). Texts are Windows-1252.
struct SUserSnapshot
{
    QByteArray m_strName;
    int m_nIcon = 0;
    QByteArray m_strAddress;
    int m_nPort = 0;
    std::time_t m_tConnect = 0;
    QByteArrayList m_lstMessages;
    // History lines ever added; older ones may have been dropped from m_lstMessages.
    int m_nMessageCount = 0;
};

// The registry's entries in registry order, oldest connection first.
using UserSnapshots = std::vector<SUserSnapshot>;
