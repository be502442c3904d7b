#pragma once

#include "service/CComData.h"

#include <QByteArray>

// The messages the server composes, with the English texts a client sees.
namespace Expect {
CComData FromServer(qint32 nType, qint32 nIcon, const QByteArray& strText);
CComData Greeting();
CComData Welcome(const QByteArray& strName);
CComData Joined(const QByteArray& strName, int nIcon);
CComData Left(const QByteArray& strName);
CComData Kicked(const QByteArray& strName);
CComData UserEntry(const QByteArray& strName, int nIcon);
CComData UserLeft(const QByteArray& strName);
CComData ClosedByServer();
CComData NameTaken();
} // namespace Expect
