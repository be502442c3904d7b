#pragma once

#include <QtGlobal>

// A port in the server's range (1500 to 65000) that can be listened on, on every IPv4
// interface, right now; 0 (and a test failure) when none was found.
quint16 FreePort();
bool IsPortFree(quint16 nPort);
// Whether ::1 can be listened on here; some machines and containers have no IPv6 loopback.
bool HasIPv6Loopback();
