#pragma once

#include <functional>

// Waits in tests: each pumps the Qt event loop and reads every live test client; each is
// bounded. Defined with the test client (tests/support/CTestClient.cpp).
inline constexpr int kPumpTimeoutMs = 5000;

// One turn: Qt events (the server's sockets and timers), then whatever the clients can read,
// waiting at most nWaitMs for a client's data.
void PumpEvents(int nWaitMs = 1);
// Pumps until bCondition() holds or the deadline passes; returns bCondition().
bool PumpUntil(const std::function<bool()>& bCondition, int nTimeoutMs = kPumpTimeoutMs);
// Pumps for a while; only for checks that something does not happen.
void PumpFor(int nMs);
