#pragma once

#include <QString>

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

// Reads a line: "/msg NAME text", "/quit", "/users", "/help"; "//text" sends "/text"; any other
// line is a chat line.
SChatInput ParseChatInput(const QString& strLine);

// Help text for the commands typed at the prompt.
QString ChatInputHelp();
