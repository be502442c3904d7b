/*
 * Writes and deletes desktop entry files. LinkPath turns a folder and a title into the file path
 * that SaveLink and DeleteLink take; an empty path means there is no such place, and both then
 * return false. EntryText builds the content and applies two layers of escaping to the program
 * path.
 */
#include "shell/CShortcutWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QString CShortcutWriter::FolderPath(EFolder eFolder)
{
    return QStandardPaths::writableLocation(eFolder == EFolder::Desktop
                                                ? QStandardPaths::DesktopLocation
                                                : QStandardPaths::ApplicationsLocation);
}

QString CShortcutWriter::LinkPath(EFolder eFolder, const QString& strTitle)
{
    const QString strFolder = FolderPath(eFolder);
    if (strFolder.isEmpty() || strTitle.isEmpty())
        return {};
    // A title cannot name another folder.
    QString strName = strTitle;
    // The title "A/B" gives the file A-B.desktop, while the Name line in the entry keeps the
    // slash.
    strName.replace(u'/', u'-');
    return QDir(strFolder).filePath(strName + QStringLiteral(".desktop"));
}

QString CShortcutWriter::EscapeValue(const QString& strValue)
{
    QString strOut;
    // One pass over the input, so the backslashes added here are not escaped again.
    for (const QChar c : strValue) {
        if (c == u'\\')
            strOut += QStringLiteral("\\\\");
        else if (c == u'\n')
            strOut += QStringLiteral("\\n");
        else if (c == u'\t')
            strOut += QStringLiteral("\\t");
        else if (c == u'\r')
            strOut += QStringLiteral("\\r");
        else
            strOut += c;
    }
    return strOut;
}

QString CShortcutWriter::QuoteExecArgument(const QString& strArgument)
{
    // Inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is doubled for the
    // field codes.
    QString strOut = QStringLiteral("\"");
    // The text a$b 50% becomes "a\$b 50%%". Without the doubling a launcher would take % as the
    // start of a field code.
    for (const QChar c : strArgument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            strOut += u'\\';
        if (c == u'%')
            strOut += u'%';
        strOut += c;
    }
    return strOut + u'"';
}

QByteArray CShortcutWriter::EntryText(const QString& strTitle, const SLinkInfo& info)
{
    QString strText = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    strText += QStringLiteral("Name=") + EscapeValue(strTitle) + u'\n';
    strText += QStringLiteral("Comment=") + EscapeValue(info.m_strDescription) + u'\n';
    // Quoting comes first and escaping second, because a reader undoes them in the reverse order:
    // the path a$b is quoted to "a\$b" and written as "a\\$b".
    strText += QStringLiteral("Exec=") + EscapeValue(QuoteExecArgument(info.m_strTarget)) + u'\n';
    if (!info.m_strIcon.isEmpty())
        strText += QStringLiteral("Icon=") + EscapeValue(info.m_strIcon) + u'\n';
    strText += QStringLiteral("Terminal=false\nCategories=Network;Chat;\n");
    return strText.toUtf8();
}

bool CShortcutWriter::SaveLink(const QString& strPath, const QString& strTitle,
                               const SLinkInfo& info)
{
    if (strPath.isEmpty() || !QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return false;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EntryText(strTitle, info));
    // commit puts the new file in place in one step, so an existing entry survives a failed write.
    // If setting the permissions below fails, the result is false although the entry has been
    // written.
    if (!file.commit())
        return false;
    // Desktops start only entries that may be executed.
    return QFile::setPermissions(strPath, QFile::permissions(strPath) | QFile::ExeOwner);
}

bool CShortcutWriter::DeleteLink(const QString& strPath)
{
    return !strPath.isEmpty() && QFile::remove(strPath);
}
