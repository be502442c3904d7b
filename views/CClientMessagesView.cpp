#include "views/CClientMessagesView.h"

#include "platform/CResourceModule.h"
#include "views/CClientsListView.h"
#include "views/ColumnWidths.h"
#include "views/EmptyNotice.h"
#include "views/ViewStringIds.h"

#include <QHeaderView>

namespace {

constexpr int kImageSize = 16;
constexpr int kTabTitleId = 32847; // "Client's"

} // namespace

CClientMessagesView::CClientMessagesView(CSettingsStore& settings, const IconProvider& fnIcons,
                                         QWidget* pParent)
    : QTableView(pParent), m_pSettings(&settings), m_pModel(new CClientMessagesModel(this))
{
    m_pModel->SetIconProvider(fnIcons);
    setModel(m_pModel);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(kImageSize, kImageSize));

    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(std::max(fontMetrics().height(), kImageSize) + 4);

    QHeaderView* pColumns = horizontalHeader();
    pColumns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pColumns->setHighlightSections(false);
    pColumns->setSectionsClickable(false);
    pColumns->setSectionsMovable(false);
    pColumns->setStretchLastSection(false);
    pColumns->setSectionResizeMode(QHeaderView::Interactive);
    pColumns->setMinimumSectionSize(0); // a column may be dragged down to nothing
    for (int c = 0; c < CClientMessagesModel::ColumnCount; ++c)
        pColumns->resizeSection(c, kBuiltInWidths[c]);
    // The message column is left as it is: a long line must not make it huge.
    QList<int> lstFit = LoadColumnWidths(*pColumns, *m_pSettings, QString::fromLatin1(kSection));
    lstFit.removeAll(pColumns->count() - 1);
    WidenToContentsOnce(*this, lstFit);
}

CClientMessagesView::~CClientMessagesView()
{
    SaveColumnWidths(*horizontalHeader(), *m_pSettings, QString::fromLatin1(kSection));
}

void CClientMessagesView::ShowUserMessages(const QByteArrayList& lstMessages)
{
    m_pModel->ShowUserMessages(lstMessages);
    viewport()->update();
}

void CClientMessagesView::DeleteAllItems()
{
    m_pModel->DeleteAllItems();
    viewport()->update();
}

void CClientMessagesView::ReloadTitles()
{
    m_pModel->ReloadTitles();
    viewport()->update();
}

void CClientMessagesView::SetIconProvider(const IconProvider& fnIcons)
{
    m_pModel->SetIconProvider(fnIcons);
}

QByteArray CClientMessagesView::SelectedUserName() const
{
    return m_pUsersView ? m_pUsersView->GetSelectedUserName() : QByteArray();
}

QString CClientMessagesView::UserDetailsText() const
{
    return m_pUsersView ? m_pUsersView->GetUserDetailsText() : QString();
}

QString CClientMessagesView::ListTitle() const
{
    return LoadString(kTabTitleId);
}

QStringList CClientMessagesView::ColumnTitles() const
{
    QStringList lstTitles;
    for (int c = 0; c < CClientMessagesModel::ColumnCount; ++c)
        lstTitles << m_pModel->Title(c);
    return lstTitles;
}

QList<QStringList> CClientMessagesView::RowTexts() const
{
    QList<QStringList> lstRows;
    lstRows.reserve(m_pModel->rowCount());
    for (int r = 0; r < m_pModel->rowCount(); ++r) {
        lstRows.append({m_pModel->index(r, CClientMessagesModel::ColumnTime).data().toString(),
                        m_pModel->index(r, CClientMessagesModel::ColumnMessage).data().toString()});
    }
    return lstRows;
}

bool CClientMessagesView::HasRows() const
{
    return m_pModel->rowCount() > 0;
}

void CClientMessagesView::paintEvent(QPaintEvent* pEvent)
{
    QTableView::paintEvent(pEvent);
    if (m_pModel->rowCount() == 0)
        PaintEmptyNotice(*viewport(), LoadString(IDS_EMPTY_LIST));
}
