#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// What Save As and Print of a list have in common.

// Gets a message's icon and text in place of a message box; tests set it.
using MessageHook = std::function<void(QMessageBox::Icon icon, const QString& strText)>;

namespace ListOutput {

// Shows a message through the hook when there is one, otherwise in a modal box captioned with
// the program's name.
void ShowMessage(const MessageHook& fnHook, QMessageBox::Icon icon, const QString& strText,
                 QWidget* pParent);

// "Velinto (Server) - <list title>", the first line of a saved list and of a printed page.
QString Heading(const QString& strListTitle);

// The message for a file that could not be created, naming its path.
QString CannotCreateMessage(const QString& strPath);

// Where the first Save As and the first print to a file start: the documents folder, or the
// home folder where there is none.
QString DocumentsFolder();

} // namespace ListOutput
