#pragma once

#include <QString>
#include <QStringList>

// How the client writes what happens in the chat: one line per event, an optional "[HH:MM] "
// time stamp in front, screen names in a colour of their own when colours are on. Texts come
// in already made safe for a terminal.
class CLineFormat
{
public:
    CLineFormat(bool bTimestamps, bool bColours);

    // "*** text": what the server says.
    QString Notice(const QString& strText) const;
    // "name: text": a chat line, someone else's or one's own as it was sent.
    QString Chat(const QString& strName, const QString& strText) const;
    // "[private] name: text": a private message that arrived.
    QString PrivateFrom(const QString& strName, const QString& strText) const;
    // "-> NAME: text": a private message that was sent.
    QString PrivateTo(const QString& strName, const QString& strText) const;
    // "Users: you (you), other, ...".
    QString Users(const QString& strOwnName, const QStringList& lstOthers) const;

private:
    QString Stamped(const QString& strLine) const;
    QString Coloured(const QString& strName) const;

    bool m_bTimestamps;
    bool m_bColours;
};
