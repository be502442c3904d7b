/*
 * Turns a typed line into an SChatInput and supplies the texts around that syntax. ParseChatInput
 * first strips control characters, then sorts the line by its leading slashes and leaves the name
 * and text of /msg to ParsePrivate. Bad input is no exception but a result of kind Error whose
 * text can be shown. QuoteChatName writes names in the form ParsePrivate reads, so a change to the
 * quoting rules has to be made in both.
 */
#include "tools/velinto-chat/ChatInput.h"

namespace {

const QString kMsgUsage = QStringLiteral(
    "usage: /msg NAME text (a name with blanks in double quotes: /msg \"NAME\" text)");

SChatInput Make(SChatInput::EKind eKind, QString strText = {}, QString strRecipient = {})
{
    SChatInput input;
    input.m_eKind = eKind;
    input.m_strText = std::move(strText);
    input.m_strRecipient = std::move(strRecipient);
    return input;
}

// What the user typed, without the control characters an editor or a terminal may have let
// through (escape sequences of cursor keys above all): those must never go on the wire.
QString WithoutControls(const QString& strLine)
{
    QString str;
    str.reserve(strLine.size());
    for (const QChar ch : strLine) {
        // A tab is itself in the control category, so it has to be tested first to become a blank.
        if (ch == u'\t')
            str.append(u' ');
        else if (ch.category() != QChar::Other_Control)
            str.append(ch);
    }
    return str;
}

// "/msg" followed by strRest: a name, plain or quoted, then the text.
SChatInput ParsePrivate(const QString& strRest)
{
    QString strName;
    qsizetype nAfter = 0;
    // With "a\"b" hi the loop collects a"b and stops at the closing quote, index 5; nAfter is then
    // 6, the blank, and the text is hi.
    if (strRest.startsWith(u'"')) {
        qsizetype i = 1;
        bool bClosed = false;
        for (; i < strRest.size(); ++i) {
            const QChar ch = strRest[i];
            // A backslash at the very end has nothing to escape and is kept, but the quote is then
            // still open, so the usage error follows.
            if (ch == u'\\' && i + 1 < strRest.size()) {
                strName.append(strRest[++i]);
            } else if (ch == u'"') {
                bClosed = true;
                break;
            } else {
                strName.append(ch);
            }
        }
        if (!bClosed || strName.isEmpty())
            return Make(SChatInput::EKind::Error, kMsgUsage);
        nAfter = i + 1;
        if (nAfter < strRest.size() && strRest[nAfter] != u' ')
            return Make(SChatInput::EKind::Error, kMsgUsage);
    } else {
        const qsizetype nGap = strRest.indexOf(u' ');
        // -1 means that a name came without text, or nothing came at all.
        if (nGap <= 0)
            return Make(SChatInput::EKind::Error, kMsgUsage);
        strName = strRest.left(nGap);
        nAfter = nGap;
    }
    const QString strBody = strRest.mid(nAfter).trimmed();
    if (strBody.isEmpty())
        return Make(SChatInput::EKind::Error, kMsgUsage);
    return Make(SChatInput::EKind::Private, strBody, strName);
}

} // namespace

SChatInput ParseChatInput(const QString& strTyped)
{
    const QString strLine = WithoutControls(strTyped);
    if (strLine.isEmpty())
        return Make(SChatInput::EKind::Nothing);
    // Must come before the test for a single slash: //quit is sent as the text /quit and runs no
    // command.
    if (strLine.startsWith(u"//"))
        return Make(SChatInput::EKind::Chat, strLine.mid(1));
    // The line is not trimmed yet, so a blank before the slash makes it chat text too.
    if (!strLine.startsWith(u'/'))
        return Make(SChatInput::EKind::Chat, strLine);

    const QString strTrimmed = strLine.trimmed();
    const qsizetype nSpace = strTrimmed.indexOf(u' ');
    const QString strCommand = nSpace < 0 ? strTrimmed : strTrimmed.left(nSpace);
    const QString strRest = nSpace < 0 ? QString() : strTrimmed.mid(nSpace + 1).trimmed();
    // These commands take no arguments: "/quit now" does not leave but falls through to the
    // unknown command error.
    if (strCommand == u"/quit" && strRest.isEmpty())
        return Make(SChatInput::EKind::Quit);
    if (strCommand == u"/users" && strRest.isEmpty())
        return Make(SChatInput::EKind::Users);
    if (strCommand == u"/help" && strRest.isEmpty())
        return Make(SChatInput::EKind::Help);
    if (strCommand == u"/msg")
        return ParsePrivate(strRest);
    return Make(SChatInput::EKind::Error,
                QStringLiteral("unknown command %1 (type /help; start a line with // to send "
                               "a line that begins with /)")
                    .arg(strCommand));
}

QStringList ChatCommands()
{
    return {QStringLiteral("/help"), QStringLiteral("/msg"), QStringLiteral("/quit"),
            QStringLiteral("/users")};
}

QString QuoteChatName(const QString& strName)
{
    if (!strName.contains(u' ') && !strName.contains(u'"') && !strName.contains(u'\\'))
        return strName;
    QString str = QStringLiteral("\"");
    for (const QChar ch : strName) {
        // Escapes what ParsePrivate would otherwise act on: a"b becomes "a\"b".
        if (ch == u'"' || ch == u'\\')
            str.append(u'\\');
        str.append(ch);
    }
    return str + u'"';
}

QString ChatInputHelp()
{
    return QStringLiteral("Type a line to send it to everybody. Commands:\n"
                          "  /msg NAME text   private message to NAME (\"NAME\" when it holds "
                          "blanks)\n"
                          "  /users           show who is online\n"
                          "  /quit            sign out and leave\n"
                          "  //text           send a line that starts with /\n"
                          "  /help            this text");
}
