#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1252 is the 8-bit code page of every text on the wire and in text exports.
namespace CodePage {

// Bytes in Windows-1252 to a QString for display.
QString ToUnicode(QByteArrayView bytes);

// A QString to Windows-1252; characters the code page lacks become "?".
QByteArray FromUnicode(QStringView text);

// Little-endian UTF-16 code units (as they arrive in the wide wire form) to Windows-1252.
QByteArray FromUtf16Le(const char* data, qsizetype nChars);

} // namespace CodePage
