/*
 * Reads a file whole; a failed open looks like an empty file.
 */
#include "tests/support/ReadFile.h"

#include <QFile>

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
