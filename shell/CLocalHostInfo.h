#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// This machine's own IPv4 addresses, as the resolver answers for the host's own name. The
// name is resolved once, when the object is made; reading the list asks nothing more.
class CLocalHostInfo
{
public:
    using Resolver = std::function<QStringList()>;

    // fnResolve stands in for the resolver (tests); unset, the host's own name is looked up.
    explicit CLocalHostInfo(const Resolver& fnResolve = {});

    const QStringList& Addresses() const { return m_lstAddresses; }

    // The text of the local IP list: the heading, a line of dashes, then "n- address" lines.
    static QString FormatList(const QString& strHeading, const QStringList& lstAddresses);

private:
    static QStringList Resolve();

    QStringList m_lstAddresses;
};
