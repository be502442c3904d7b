#pragma once

#include <QByteArray>

// Rules for the screen names a peer may sign in under, beyond being unique. Names are
// Windows-1252 bytes.
namespace ScreenName {

// True for a name that cannot be told apart from `strServer` on screen, or that holds
// characters a log or a user list shows wrongly: any control character (C0, DEL, and the
// undefined bytes that read as C1 controls), white space at either end (the no-break space and
// the soft hyphen included), or the server's name once invisible characters are taken out.
bool IsLookAlike(const QByteArray& strName, const QByteArray& strServer);

} // namespace ScreenName
