/*
 * Routes Save As and Print from a list view to the export and printer state registered for it. A
 * view must first pass through AddView and must also implement IListSource; otherwise both
 * commands return without doing anything. The history view takes a separate path, because its
 * titles depend on the user it currently shows, obtained through the callback given to
 * SetHistoryView.
 */
#include "shell/CListCommands.h"

#include "platform/CodePage.h"

#include <QAbstractItemView>

void CListCommands::SetHistoryView(QAbstractItemView* pHistory, HistorySubjectFn fnSubject)
{
    m_pHistory = pHistory;
    m_fnHistorySubject = std::move(fnSubject);
}

CListCommands::SHistorySubject CListCommands::HistorySubject() const
{
    // Without a callback the subject is empty, which counts as no user picked.
    return m_fnHistorySubject ? m_fnHistorySubject() : SHistorySubject{};
}

void CListCommands::AddView(QAbstractItemView* pView, CListExport::FileLayout fnLayout)
{
    auto pState = std::make_unique<SViewState>();
    pState->m_fnLayout = std::move(fnLayout);
    // The map only borrows the state; m_vecStates owns it. Each state has its own allocation, so
    // the pointer stays valid when the vector grows.
    m_mapViews.insert(pView, pState.get());
    m_vecStates.push_back(std::move(pState));
}

CListExport* CListCommands::Export(QAbstractItemView* pView)
{
    SViewState* pState = m_mapViews.value(pView);
    return pState ? &pState->m_export : nullptr;
}

CListPrinter* CListCommands::Printer(QAbstractItemView* pView)
{
    SViewState* pState = m_mapViews.value(pView);
    return pState ? &pState->m_printer : nullptr;
}

void CListCommands::SaveAs(QAbstractItemView* pView, QWidget* pDialogParent)
{
    SViewState* pState = m_mapViews.value(pView);
    const auto* pSource = dynamic_cast<const IListSource*>(pView);
    if (!pState || !pSource)
        return;
    // The layout registered for the history view is not used here; the file is built from the
    // subject, fetched once so that the name, the details and the empty check agree.
    if (pView == m_pHistory) {
        // The history is empty for export while no user is picked.
        const SHistorySubject subject = HistorySubject();
        pState->m_export.SaveAs(
            *pSource,
            [&](const IListSource& source) {
                return CListExport::HistoryFile(source, CodePage::ToUnicode(subject.m_strUser),
                                                subject.m_strDetails);
            },
            subject.m_strUser.isEmpty(), pDialogParent);
        return;
    }
    pState->m_export.SaveAs(*pSource, pState->m_fnLayout, false, pDialogParent);
}

void CListCommands::Print(QAbstractItemView* pView, QPrinter& printer, QWidget* pDialogParent)
{
    SViewState* pState = m_mapViews.value(pView);
    const auto* pSource = dynamic_cast<const IListSource*>(pView);
    if (!pState || !pSource)
        return;
    CListPrinter::TitleFn fnTitle;
    if (pView == m_pHistory) {
        // The subject is fetched each time a title is asked for, not when printing starts. Other
        // views pass an empty function.
        fnTitle = [this] {
            const SHistorySubject subject = HistorySubject();
            return CListPrinter::HistoryPageTitle(CodePage::ToUnicode(subject.m_strUser),
                                                  subject.m_strDetails);
        };
    }
    pState->m_printer.Print(printer, *pSource, *pView, fnTitle, pDialogParent);
}
