#pragma once

#include <QString>
#include <QStringList>

// This machine's own IPv4 addresses, as the resolver answers for the host's own name.
class CLocalHostInfo
{
public:
    int GetAddressCount() const;
    QString GetAddress(int nIndex) const;

    // The text of the local IP list: the heading, a line of dashes, then "n- address" lines.
    static QString FormatList(const QString& strHeading, const QStringList& lstAddresses);

private:
    static QStringList Resolve();
};
