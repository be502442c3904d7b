#pragma once

#include "service/CSocketPoller.h"

class CClientSocket;
class QObject;

// Why a connection is removed without a sign-out.
enum class EDrop
{
    PeerClosed,
    Truncated,
    Violation,
    SlowReader,
    SignInTimeout,
    IncompleteTimeout
};

// What an open connection may ask of the listener that accepted it, and nothing more. The
// listener outlives its open connections; a connection stops using its owner when it closes.
class IConnectionOwner
{
public:
    // Bytes were fed to the connection's decoder: handle what is whole.
    virtual void OnInput(CClientSocket& socket) = 0;
    // The peer closed or broke the connection.
    virtual void OnPeerClosed(CClientSocket& socket) = 0;
    // The connection holds bytes of this turn's arena: flush it before the arena is reset.
    virtual void OnOutputQueued(CClientSocket& socket) = 0;
    // The connection must go, but not from inside its own handler: remove it soon.
    virtual void OnDrop(CClientSocket& socket, EDrop eReason) = 0;
    // The connection is closing: nothing may refer to it any more.
    virtual void OnClosing(CClientSocket& socket) = 0;
    // While message handling pauses, input waits: the connection asks to be read later.
    virtual bool IsPaused() const = 0;
    virtual void DeferRead(CClientSocket& socket) = 0;

    // Readiness of every connection of this owner, and the object that keeps closing ones.
    virtual SocketPollerPtr Poller() = 0;
    virtual QObject* ClosingParent() const = 0;

protected:
    ~IConnectionOwner() = default;
};
