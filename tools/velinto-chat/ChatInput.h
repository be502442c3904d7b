#pragma once

#include <QString>
#include <QStringList>

// What one line typed by the user asks for.
struct SChatInput
{
    enum class EKind
    {
        Nothing, // empty line
        Chat,    // m_strText to everybody
        Private, // m_strText to m_strRecipient
        Quit,
        Users,
        Help,
        Error // m_strText says what is wrong
    };
    EKind m_eKind = EKind::Nothing;
    QString m_strRecipient;
    QString m_strText;
};

// Reads a line: "/msg NAME text" (NAME in double quotes when it holds blanks; a backslash
// takes the next character as it is), "/quit", "/users", "/help"; "//text" sends "/text"; any
// other line is a chat line.
// Control characters never reach the result: tabs become blanks, the others are dropped.
SChatInput ParseChatInput(const QString& strLine);

// The commands, as completion offers them.
QStringList ChatCommands();

// A screen name as it is typed after /msg: quoted when it holds a blank, a quote or a
// backslash.
QString QuoteChatName(const QString& strName);

// Help text for the commands typed at the prompt.
QString ChatInputHelp();
