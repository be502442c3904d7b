/*
 * Builds the messages a test expects from the server. Every helper goes through FromServer, which
 * fixes the sender as "Server", so the helpers supply just the type, the icon and the text. The
 * icon is -1 unless the caller passes one. Names are raw bytes placed into the text unchanged.
 */
#include "tests/support/ServerMessages.h"

namespace Expect {

CComData FromServer(qint32 nType, qint32 nIcon, const QByteArray& strText)
{
    return CComData(nType, "Server", nIcon, strText);
}
CComData Greeting()
{
    return FromServer(COM_SIGNIN, -1, "Connected to server. Please Sign in now ...");
}
CComData Welcome(const QByteArray& strName)
{
    return FromServer(COM_CHAT, -1, "Welcome " + strName + ". Session started!");
}
CComData Joined(const QByteArray& strName, int nIcon)
{
    // The space belongs to the fixed text, so "ann" gives "ann joinned US!".
    return FromServer(COM_CHAT, nIcon, strName + " joinned US!");
}
CComData Left(const QByteArray& strName)
{
    return FromServer(COM_CHAT, -1, strName + " have leaved!");
}
CComData Kicked(const QByteArray& strName)
{
    return FromServer(COM_CHAT, -1, strName + " kicked by server!");
}
CComData UserEntry(const QByteArray& strName, int nIcon)
{
    // The text is the bare name, with no wording around it.
    return FromServer(COM_USER, nIcon, strName);
}
CComData UserLeft(const QByteArray& strName)
{
    return FromServer(COM_USERLEFT, -1, strName);
}
CComData ClosedByServer()
{
    return FromServer(COM_CLOSED, -1, "Connection closed by server.");
}
CComData NameTaken()
{
    return FromServer(COM_SIGNOUT, -1,
                      "Sorry. The screen name is being used. Try using another one.");
}

} // namespace Expect
