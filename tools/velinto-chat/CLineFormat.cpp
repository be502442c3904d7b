/*
 * Builds the text of an output line and prints nothing itself. The public methods fix the wording,
 * Coloured wraps a screen name in escape sequences, and Stamped comes last so that the time stands
 * before everything else.
 */
#include "tools/velinto-chat/CLineFormat.h"

#include <QHash>
#include <QTime>

#include <array>

namespace {

// Foreground colours that read well on dark and light backgrounds alike.
constexpr std::array<int, 10> kPalette{31, 32, 33, 34, 35, 36, 91, 92, 94, 95};

} // namespace

CLineFormat::CLineFormat(bool bTimestamps, bool bColours)
    : m_bTimestamps(bTimestamps), m_bColours(bColours)
{
}

QString CLineFormat::Notice(const QString& strText) const
{
    return Stamped(QStringLiteral("*** %1").arg(strText));
}

QString CLineFormat::Chat(const QString& strName, const QString& strText) const
{
    // Both values go in with one arg call, so a "%2" inside a name stays text and is not filled
    // in.
    return Stamped(QStringLiteral("%1: %2").arg(Coloured(strName), strText));
}

QString CLineFormat::PrivateFrom(const QString& strName, const QString& strText) const
{
    return Stamped(QStringLiteral("[private] %1: %2").arg(Coloured(strName), strText));
}

QString CLineFormat::PrivateTo(const QString& strName, const QString& strText) const
{
    return Stamped(QStringLiteral("-> %1: %2").arg(Coloured(strName), strText));
}

QString CLineFormat::Users(const QString& strOwnName, const QStringList& lstOthers) const
{
    QStringList lstNames{QStringLiteral("%1 (you)").arg(strOwnName)};
    lstNames += lstOthers;
    return Stamped(QStringLiteral("Users: %1").arg(lstNames.join(QStringLiteral(", "))));
}

QString CLineFormat::Stamped(const QString& strLine) const
{
    if (!m_bTimestamps)
        return strLine;
    return QStringLiteral("[%1] %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm")),
                                         strLine);
}

QString CLineFormat::Coloured(const QString& strName) const
{
    if (!m_bColours)
        return strName;
    // A fixed seed: a name keeps its colour from one session to the next.
    const size_t nColour = kPalette[qHash(strName, size_t{0}) % kPalette.size()];
    // The hash modulo 10 picks the colour: a hash of 23 gives index 3, which is 34. The closing
    // sequence resets it, so the text after the name keeps the terminal's colour.
    return QStringLiteral("\x1b[%1m%2\x1b[0m").arg(nColour).arg(strName);
}
