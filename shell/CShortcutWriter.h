#pragma once

#include <QString>

// Program shortcuts as freedesktop desktop entries: "<title>.desktop" in the program-menu
// folder ($XDG_DATA_HOME/applications) or on the desktop (the XDG desktop directory).
class CShortcutWriter
{
public:
    enum class EFolder
    {
        ProgramMenu,
        Desktop
    };

    struct SLinkInfo
    {
        QString m_strTarget;      // the program's own executable
        QString m_strDescription; // string 32920
        QString m_strIcon;        // an icon file
    };

    // The folder's path; empty when it cannot be located.
    static QString FolderPath(EFolder eFolder);
    // "<folder>/<title>.desktop"; empty when the folder cannot be located.
    static QString LinkPath(EFolder eFolder, const QString& strTitle);
    // Writes (overwriting) the entry; false when it cannot be written.
    static bool SaveLink(const QString& strPath, const QString& strTitle, const SLinkInfo& info);
    static bool DeleteLink(const QString& strPath);

    // The entry's text: Exec quotes the program path as the desktop-entry format requires.
    static QByteArray EntryText(const QString& strTitle, const SLinkInfo& info);
    static QString QuoteExecArgument(const QString& strArgument);
    // Escapes a string value of a desktop entry (\s, \n, \t, \r, \\).
    static QString EscapeValue(const QString& strValue);
};
