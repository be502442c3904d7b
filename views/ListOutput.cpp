/*
 * Builds the messages, heading and starting folder that saving and printing a list share, taking
 * most wording from the string table.
 */
#include "views/ListOutput.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QStandardPaths>

namespace ListOutput {

void ShowMessage(const MessageHook& fnHook, QMessageBox::Icon icon, const QString& strText,
                 QWidget* pParent)
{
    if (fnHook) {
        // Returning here keeps the modal box from opening, whose exec() would block until someone
        // dismissed it.
        fnHook(icon, strText);
        return;
    }
    QMessageBox box(icon, CResourceModule::Default().String(IDS_APP_NAME), strText, QMessageBox::Ok,
                    pParent);
    box.exec();
}

QString Heading(const QString& strListTitle)
{
    return TextFormat::Fill(QStringLiteral("%s - %s"), {LoadString(IDS_APP_TITLE), strListTitle});
}

QString CannotCreateMessage(const QString& strPath)
{
    return TextFormat::Fill(LoadString(IDS_CANNOT_CREATE), {strPath});
}

QString DocumentsFolder()
{
    // The empty check matters because QDir takes an empty path as the current directory, which
    // would pass exists().
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return strFolder.isEmpty() || !QDir(strFolder).exists() ? QDir::homePath() : strFolder;
}

} // namespace ListOutput
