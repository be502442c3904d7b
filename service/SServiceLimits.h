#pragma once

#include <QtGlobal>

// Limits that protect the server from its peers.
struct SServiceLimits
{
    qsizetype m_nMaxMessage = 1024 * 1024;      // largest message a peer may send
    qsizetype m_nMaxPending = 16 * 1024 * 1024; // unsent output before a peer is dropped
    // Sign-ins one connection may make within any second; each one holds message handling
    // for everybody for a moment. 0 = no bound.
    int m_nMaxSignInsPerSecond = 3;
    // Longest screen name, in bytes: every sign-in sends every name to every connection.
    qsizetype m_nMaxNameLength = 255;
    // A connection that has not signed in this long is closed; 0 = never.
    int m_nSignInTimeoutMs = 60 * 1000;
    // A connection whose message stays incomplete this long is closed; 0 = never.
    int m_nIncompleteTimeoutMs = 60 * 1000;
    // History bytes kept per entry; older lines are dropped (the newest line is always kept).
    qsizetype m_nMaxHistoryBytes = 1024 * 1024;
};
