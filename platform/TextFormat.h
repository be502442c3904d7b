#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Fills the printf-style placeholders of a string-table text (%s, %d, %i, %%) in order.
// Texts come from resource modules, so an argument is never taken as a format itself.
namespace TextFormat {

QString Fill(const QString& strPattern, std::initializer_list<QString> args);
QByteArray Fill(const QByteArray& strPattern, std::initializer_list<QByteArray> args);

} // namespace TextFormat
