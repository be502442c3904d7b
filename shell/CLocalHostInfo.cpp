/*
 * Looks up the machine's own IPv4 addresses and formats them as a numbered list. The lookup
 * happens in the constructor, through the given resolver or, without one, through Resolve.
 */
#include "shell/CLocalHostInfo.h"

#include "platform/TextFormat.h"

#include <QHostInfo>

CLocalHostInfo::CLocalHostInfo(const Resolver& fnResolve)
    : m_lstAddresses(fnResolve ? fnResolve() : Resolve())
{
}

QStringList CLocalHostInfo::Resolve()
{
    QStringList lstAddresses;
    // This lookup blocks until it is answered; if it fails, the address list is empty.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            lstAddresses << address.toString();
    }
    return lstAddresses;
}

QString CLocalHostInfo::FormatList(const QString& strHeading, const QStringList& lstAddresses)
{
    // No line break is added after the heading, so it must bring its own. Without addresses, only
    // heading and rule remain.
    QString strText = strHeading + QStringLiteral("------------------------\n");
    for (int i = 0; i < lstAddresses.size(); ++i)
        strText +=
            TextFormat::Fill(QStringLiteral("%d- %s\n"), {QString::number(i + 1), lstAddresses[i]});
    return strText;
}
