/*
 * Joins the message history model to a report table whose column widths are kept under this view's
 * own section; new rows go through the model.
 */
#include "views/CClientMessagesView.h"

#include "platform/ResourceIds.h"

CClientMessagesView::CClientMessagesView(CSettingsStore& settings, const IconProvider& fnIcons,
                                         QWidget* pParent)
    : CReportView(IDS_CLIENTS_TAB, IDS_EMPTY_LIST, pParent),
      m_pModel(new CClientMessagesModel(this))
{
    SetUpReport(m_pModel, fnIcons, kBuiltInWidths,
                {.m_bScrollPerPixel = true, .m_nTimeColumn = CClientMessagesModel::ColumnTime});
    KeepColumnWidths(settings, QString::fromLatin1(kSection));
}

void CClientMessagesView::ShowUserMessages(const QByteArrayList& lstMessages)
{
    m_pModel->ShowUserMessages(lstMessages);
    viewport()->update();
}

void CClientMessagesView::DeleteAllItems()
{
    // An already empty model signals no reset, so the repaint is requested separately.
    m_pModel->DeleteAllItems();
    viewport()->update();
}
