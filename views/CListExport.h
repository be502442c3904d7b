#pragma once

#include "views/IListSource.h"
#include "views/ListOutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

// Save As of a list view: writes the rows of the list into a text file the operator chooses.
// Each view that offers it holds one CListExport, which remembers (in memory only) the path
// last chosen in that view's dialog.
//
// The file layouts are pure functions of the list: they return the exact bytes of the file,
// Windows-1252 text with every line feed written as carriage return, line feed.
class CListExport
{
public:
    // A view's file layout: the bytes of the whole file for the list as it is now.
    using FileLayout = std::function<QByteArray(const IListSource& source)>;

    // What the save dialog is given.
    struct SSaveRequest
    {
        QString m_strInitialPath;   // the remembered path, at first the documents folder
        QStringList m_lstFilters;   // "Text Files (*.txt)", "All Files (*)"
        QString m_strDefaultSuffix; // "Txt"
    };

    enum class EResult
    {
        Empty,        // the list counts as empty: message 32865, no dialog
        Cancelled,    // the operator cancelled the dialog
        Saved,        // the whole file was written
        CannotCreate, // the file could not be created: message 32861 with the path
        WriteFailed,  // the file was created but not completely written: error message
    };

    // The Save As command. bCountsAsEmpty adds a view's own reason for its list to count as
    // empty (the message history without a selected user) to having no rows. The dialogs
    // belong to pDialogParent (the main window).
    EResult SaveAs(const IListSource& source, const FileLayout& fnLayout,
                   bool bCountsAsEmpty = false, QWidget* pDialogParent = nullptr);

    // The full path last chosen in this export's dialog (also when it could not be created).
    const QString& RememberedPath() const { return m_strRememberedPath; }

    // Layout of the two communication logs: title line "Velinto (Server) - <ListTitle>", the
    // dashed line, the three column titles, the dashed line, then "time  name\t\ttext" per row.
    static QByteArray LogFile(const IListSource& source);
    // Layout of the users list: title line "Velinto (Server) - <ListTitle>", the dashed line,
    // the column title, the dashed line, then one name per row.
    static QByteArray UsersFile(const IListSource& source);
    // Layout of a user's message history: "Velinto (Server) - Client:<user>", the dashed line,
    // the user's details line, the dashed line, the two column titles, the dashed line, then
    // "time  message" per row.
    static QByteArray HistoryFile(const IListSource& source, const QString& strUserName,
                                  const QString& strDetails);

    // Text as the file holds it: Windows-1252, each line feed written as CR LF.
    static QByteArray FileBytes(const QString& strText);
    // The dialog filters of a filter string in the form "Text|*.txt|All|*.*||". "*.*" becomes
    // "*", which on this platform also matches names without a dot.
    static QStringList DialogFilters(const QString& strFilterString);
    // The suffix the dialog appends to a name without one, from a text such as "*.Txt".
    static QString DefaultSuffix(const QString& strDefaultExtension);
    // The save dialog as the command opens it, for the given request.
    static std::unique_ptr<QFileDialog> MakeSaveDialog(const SSaveRequest& request,
                                                       QWidget* pParent);
    // Creates or empties the file and writes the bytes; reports how it went.
    static EResult WriteFile(const QString& strPath, const QByteArray& bytes);

    // Hooks that tests replace. The save dialog returns the chosen full path, or an empty
    // text when the operator cancels. The message box gets its icon and text.
    std::function<QString(const SSaveRequest& request)> m_fnChooseFile;
    MessageHook m_fnShowMessage;

private:
    QString RunSaveDialog(const SSaveRequest& request, QWidget* pParent) const;

    QString m_strRememberedPath;
};
