#include "shell/CLocalHostInfo.h"

#include "platform/TextFormat.h"

#include <QHostInfo>

QStringList CLocalHostInfo::Resolve()
{
    QStringList lstAddresses;
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            lstAddresses << address.toString();
    }
    return lstAddresses;
}

int CLocalHostInfo::GetAddressCount() const
{
    return static_cast<int>(Resolve().size());
}

QString CLocalHostInfo::GetAddress(int nIndex) const
{
    return Resolve().value(nIndex);
}

QString CLocalHostInfo::FormatList(const QString& strHeading, const QStringList& lstAddresses)
{
    QString strText = strHeading + QStringLiteral("------------------------\n");
    for (int i = 0; i < lstAddresses.size(); ++i)
        strText +=
            TextFormat::Fill(QStringLiteral("%d- %s\n"), {QString::number(i + 1), lstAddresses[i]});
    return strText;
}
