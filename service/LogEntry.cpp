/*
 * Builds a log entry, with the time already turned into text by TimeFormat::LogTime.
 */
#include "platform/TimeFormat.h"
#include "service/IServiceRoutes.h"

LogEntry LogEntry::Make(std::time_t tTime, const QByteArray& strName, int nIcon,
                        const QByteArray& strText)
{
    return LogEntry{TimeFormat::LogTime(tTime), strName, nIcon, strText};
}
