#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>

// Local-time formatting of whole seconds with a strftime pattern (string 32886 and the like).
namespace TimeFormat {

QString Format(std::time_t tTime, const QString& strPattern);

// The time in the current language's pattern (string 32886), in Windows-1252. Caches the
// last second formatted, since a busy server formats the same second many times.
QByteArray LogTime(std::time_t tTime);

} // namespace TimeFormat
