#pragma once

#include <QByteArray>

#include <ctime>

// One line of a communication log, as a log view shows it: the time as text, the name and
// text in Windows-1252, and the icon (-1 for the server itself).
struct SLogEntry
{
    QByteArray m_strTime;
    QByteArray m_strName;
    int m_nIcon = -1;
    QByteArray m_strText;

    static SLogEntry Make(std::time_t tTime, const QByteArray& strName, int nIcon,
                          const QByteArray& strText);
};
