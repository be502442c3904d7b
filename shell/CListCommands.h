#pragma once

#include "views/CListExport.h"
#include "views/CListPrinter.h"

#include <QHash>

#include <functional>

class QAbstractItemView;
class QPrinter;

// Save As and Print for the list views that offer them. Each view keeps its own export (so
// its own remembered path) and printer state; the history view's file and page titles name
// the user shown in it.
class CListCommands
{
public:
    void SaveAs(QAbstractItemView* pView, QWidget* pDialogParent);
    void Print(QAbstractItemView* pView, QPrinter& printer, QWidget* pDialogParent);
    // The user a history is about: the screen name (Windows-1252, empty while nobody is
    // picked) and the details view's summary line.
    struct SHistorySubject
    {
        QByteArray m_strUser;
        QString m_strDetails;
    };
    using HistorySubjectFn = std::function<SHistorySubject()>;

    // Registers a view with its file layout; the history view also needs SetHistoryView.
    void AddView(QAbstractItemView* pView, CListExport::FileLayout fnLayout);
    // The history view, and where its export and printing learn whom it shows.
    void SetHistoryView(QAbstractItemView* pHistory, HistorySubjectFn fnSubject);

    CListExport* Export(QAbstractItemView* pView);
    CListPrinter* Printer(QAbstractItemView* pView);

private:
    SHistorySubject HistorySubject() const;

    struct SViewState
    {
        CListExport::FileLayout m_fnLayout;
        CListExport m_export;
        CListPrinter m_printer;
    };
    QHash<QAbstractItemView*, SViewState*> m_mapViews;
    std::vector<std::unique_ptr<SViewState>> m_vecStates;
    QAbstractItemView* m_pHistory = nullptr;
    HistorySubjectFn m_fnHistorySubject;
};
