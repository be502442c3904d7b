/*
 * Joins a log model to the report view: entries go straight to the model's queue, and the view's
 * questions about rows take that queue into account.
 */
#include "views/CLogView.h"

#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"

CLogView::CLogView(CSettingsStore& settings, QString strSection, SLogImages images,
                   const IconProvider& fnIcons, int nTitleId, QWidget* pParent)
    : CReportView(nTitleId, IDS_EMPTY_LIST, pParent),
      m_pModel(new CLogModel(std::move(images), this))
{
    // The model has to be set before the widths are loaded, since the header has no columns until
    // then.
    SetUpReport(m_pModel, fnIcons, kBuiltInWidths,
                {.m_bScrollPerPixel = true, .m_nTimeColumn = CLogModel::ColumnTime});
    KeepColumnWidths(settings, std::move(strSection));
    m_pModel->SetMaxRows(settings.GetInt(Setting::MaxLogRows));
}

void CLogView::AddEntry(const SLogEntry& entry)
{
    m_pModel->AddEntry(entry);
}

void CLogView::DeleteAllItems()
{
    m_pModel->DeleteAllItems();
    viewport()->update();
}

bool CLogView::HasRows() const
{
    return m_pModel->HasEntries();
}

QList<QStringList> CLogView::RowTexts() const
{
    m_pModel->Flush(); // queued lines count as rows
    return CReportView::RowTexts();
}
