/*
 * Turns whole seconds into local-time text by running a UTF-8 copy of the pattern through
 * strftime; LogTime adds a per-thread cache on top of Format.
 */
#include "platform/TimeFormat.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"

#include <array>

namespace TimeFormat {

QString Format(std::time_t tTime, const QString& strPattern)
{
    if (strPattern.isEmpty())
        return {};
    std::tm local{};
    localtime_r(&tTime, &local);
    const QByteArray pattern = strPattern.toUtf8();
    std::array<char, 512> buffer{};
    // strftime returns 0 when the text does not fit the buffer, so an overlong result comes back
    // empty.
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.constData(), &local);
    return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(n));
}

QByteArray LogTime(std::time_t tTime)
{
    // One cache per thread: the service thread (histories) and the window's thread (logs)
    // both format times.
    thread_local std::time_t s_tLast = -1;
    thread_local int s_nGeneration = -1;
    thread_local QByteArray s_strLast;
    // Checking the generation too keeps text in an old pattern from being reused within the same
    // second.
    if (tTime != s_tLast || s_nGeneration != CResourceModule::Generation()) {
        s_strLast = CodePage::FromUnicode(Format(tTime, LoadString(IDS_TIME_FORMAT)));
        s_tLast = tTime;
        s_nGeneration = CResourceModule::Generation();
    }
    return s_strLast;
}

} // namespace TimeFormat
