/*
 * Formats the time once, on creation, so an entry holds only its text.
 */
#include "views/SLogEntry.h"

#include "platform/TimeFormat.h"

SLogEntry SLogEntry::Make(std::time_t tTime, const QByteArray& strName, int nIcon,
                          const QByteArray& strText)
{
    return SLogEntry{TimeFormat::LogTime(tTime), strName, nIcon, strText};
}
