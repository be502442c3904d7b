#pragma once

#include "views/CListExport.h"
#include "views/CListPrinter.h"

#include <QHash>

class CClientMessagesView;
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
    // Registers a view with its file layout; the history view also needs SetHistoryView.
    void AddView(QAbstractItemView* pView, CListExport::FileLayout fnLayout);
    void SetHistoryView(CClientMessagesView* pHistory) { m_pHistory = pHistory; }

    CListExport* Export(QAbstractItemView* pView);
    CListPrinter* Printer(QAbstractItemView* pView);

private:
    struct SViewState
    {
        CListExport::FileLayout m_fnLayout;
        CListExport m_export;
        CListPrinter m_printer;
    };
    QHash<QAbstractItemView*, SViewState*> m_mapViews;
    std::vector<std::unique_ptr<SViewState>> m_vecStates;
    CClientMessagesView* m_pHistory = nullptr;
};
