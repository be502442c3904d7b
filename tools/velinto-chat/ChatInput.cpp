#include "tools/velinto-chat/ChatInput.h"

namespace {

SChatInput Make(SChatInput::EKind eKind, QString strText = {}, QString strRecipient = {})
{
    SChatInput input;
    input.m_eKind = eKind;
    input.m_strText = std::move(strText);
    input.m_strRecipient = std::move(strRecipient);
    return input;
}

} // namespace

SChatInput ParseChatInput(const QString& strLine)
{
    if (strLine.isEmpty())
        return Make(SChatInput::EKind::Nothing);
    if (strLine.startsWith(u"//"))
        return Make(SChatInput::EKind::Chat, strLine.mid(1));
    if (!strLine.startsWith(u'/'))
        return Make(SChatInput::EKind::Chat, strLine);

    const QString strTrimmed = strLine.trimmed();
    const qsizetype nSpace = strTrimmed.indexOf(u' ');
    const QString strCommand = nSpace < 0 ? strTrimmed : strTrimmed.left(nSpace);
    const QString strRest = nSpace < 0 ? QString() : strTrimmed.mid(nSpace + 1).trimmed();
    if (strCommand == u"/quit" && strRest.isEmpty())
        return Make(SChatInput::EKind::Quit);
    if (strCommand == u"/users" && strRest.isEmpty())
        return Make(SChatInput::EKind::Users);
    if (strCommand == u"/help" && strRest.isEmpty())
        return Make(SChatInput::EKind::Help);
    if (strCommand == u"/msg") {
        const qsizetype nGap = strRest.indexOf(u' ');
        if (nGap <= 0)
            return Make(SChatInput::EKind::Error, QStringLiteral("usage: /msg NAME text"));
        const QString strBody = strRest.mid(nGap + 1).trimmed();
        if (strBody.isEmpty())
            return Make(SChatInput::EKind::Error, QStringLiteral("usage: /msg NAME text"));
        return Make(SChatInput::EKind::Private, strBody, strRest.left(nGap));
    }
    return Make(SChatInput::EKind::Error,
                QStringLiteral("unknown command %1 (type /help; start a line with // to send "
                               "a line that begins with /)")
                    .arg(strCommand));
}

QString ChatInputHelp()
{
    return QStringLiteral("Type a line to send it to everybody. Commands:\n"
                          "  /msg NAME text   private message to NAME\n"
                          "  /users           show who is online\n"
                          "  /quit            sign out and leave\n"
                          "  //text           send a line that starts with /\n"
                          "  /help            this text");
}
