#include "tests/support/FreePort.h"

#include "service/CChatService.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTcpServer>

quint16 FreePort()
{
    // A random pick rather than the kernel's next ephemeral port, which an outgoing connection
    // of the same test may be given next.
    for (int i = 0; i < 200; ++i) {
        const auto nPort = static_cast<quint16>(QRandomGenerator::global()->bounded(
            CChatService::kMinPort + 1, CChatService::kMaxPort));
        if (IsPortFree(nPort))
            return nPort;
    }
    ADD_FAILURE() << "no free port";
    return 0;
}

bool IsPortFree(quint16 nPort)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, nPort);
}

bool HasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}
