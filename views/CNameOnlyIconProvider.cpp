/*
 * Picks a file's icon and type name from the MIME type that its extension maps to, with folders
 * handled apart.
 */
#include "views/CNameOnlyIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

QMimeType TypeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

} // namespace

QIcon CNameOnlyIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
    const QIcon themed = QIcon::fromTheme(TypeByName(info).iconName());
    // An icon theme may lack an icon for the type; the generic file icon then stands in.
    return themed.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
}

QString CNameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::type(info); // a folder's type needs no reading
    const QMimeType mime = TypeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
