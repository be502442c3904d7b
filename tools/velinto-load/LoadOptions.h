#pragma once

#include <QStringList>

#include <optional>

// What one load run does: how many connections, how many of them send and how fast.
struct SLoadOptions
{
    quint16 m_nPort = 0;
    int m_nClients = 100;     // every connection, senders included
    int m_nSenders = 2;       // the first connections sign in and send
    double m_dDuration = 2.0; // sending time, seconds
    int m_nPayload = 64;      // bytes of chat text per payload
    int m_nWindow = 64;       // payloads in flight per sender
    int m_nThreads = 4;
    int m_nConnectWindow = 256; // connections being set up at once
    double m_dTimeout = 60.0;   // bound on set-up and on the drain
    int m_nServerPid = 0;       // process whose memory and CPU time are reported
    bool m_bConnectOnly = false;
};

// Parses the command line; prints the reason and returns nothing on a usage error.
std::optional<SLoadOptions> ParseLoadOptions(const QStringList& lstArgs);
