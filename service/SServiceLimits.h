#pragma once

#include "platform/CSettingsStore.h"

#include <QtGlobal>

// Limits that protect the server from its peers; the defaults are the settings' defaults.
struct SServiceLimits
{
    // Largest message a peer may send.
    qsizetype m_nMaxMessage = Setting::MaxMessageSize.m_nDefault;
    // Unsent output before a peer is dropped.
    qsizetype m_nMaxPending = Setting::MaxPendingOutput.m_nDefault;
    // Sign-ins one connection may make within any second; each one holds message handling
    // for everybody for a moment. 0 = no bound.
    int m_nMaxSignInsPerSecond = Setting::MaxSignInsPerSecond.m_nDefault;
    // Longest screen name, in bytes: every sign-in sends every name to every connection.
    qsizetype m_nMaxNameLength = Setting::MaxNameLength.m_nDefault;
    // A connection that has not signed in this long is closed; 0 = never.
    int m_nSignInTimeoutMs = Setting::SignInTimeout.m_nDefault * 1000;
    // A connection whose message stays incomplete this long is closed; 0 = never.
    int m_nIncompleteTimeoutMs = Setting::IncompleteMessageTimeout.m_nDefault * 1000;
    // History bytes kept per entry; older lines are dropped (the newest line is always kept).
    qsizetype m_nMaxHistoryBytes = Setting::MaxHistoryBytes.m_nDefault;
};
