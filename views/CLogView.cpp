#include "views/CLogView.h"

#include "platform/CResourceModule.h"
#include "views/ColumnWidths.h"
#include "views/EmptyNotice.h"
#include "views/ViewStringIds.h"

#include <QHeaderView>

namespace {

constexpr int kImageSize = 16;

} // namespace

CLogView::CLogView(CSettingsStore& settings, QString strSection, SLogImages images,
                   const IconProvider& fnIcons, int nTitleId, QWidget* pParent)
    : QTableView(pParent), m_pSettings(&settings), m_strSection(std::move(strSection)),
      m_nTitleId(nTitleId), m_pModel(new CLogModel(std::move(images), this))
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

    // Every row has the same height, so the view never measures rows one by one.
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
    for (int c = 0; c < CLogModel::ColumnCount; ++c)
        pColumns->resizeSection(c, kBuiltInWidths[c]);
    // The message column is left as it is: a long line must not make it huge.
    QList<int> lstFit = LoadColumnWidths(*pColumns, *m_pSettings, m_strSection);
    lstFit.removeAll(pColumns->count() - 1);
    WidenToContentsOnce(*this, lstFit);
}

CLogView::~CLogView()
{
    SaveColumnWidths(*horizontalHeader(), *m_pSettings, m_strSection);
}

void CLogView::AddEntry(const LogEntry& entry)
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

void CLogView::ReloadTitles()
{
    m_pModel->ReloadTitles();
    viewport()->update();
}

void CLogView::SetIconProvider(const IconProvider& fnIcons)
{
    m_pModel->SetIconProvider(fnIcons);
}

void CLogView::paintEvent(QPaintEvent* pEvent)
{
    QTableView::paintEvent(pEvent);
    if (m_pModel->rowCount() == 0)
        PaintEmptyNotice(*viewport(), LoadString(IDS_EMPTY_LIST));
}

QString CLogView::ListTitle() const
{
    return LoadString(m_nTitleId);
}

QStringList CLogView::ColumnTitles() const
{
    QStringList lstTitles;
    for (int nColumn = 0; nColumn < CLogModel::ColumnCount; ++nColumn)
        lstTitles << m_pModel->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    return lstTitles;
}

QList<QStringList> CLogView::RowTexts() const
{
    m_pModel->Flush(); // queued lines count as rows
    QList<QStringList> lstRows;
    lstRows.reserve(m_pModel->rowCount());
    for (int nRow = 0; nRow < m_pModel->rowCount(); ++nRow) {
        QStringList lstCells;
        for (int nColumn = 0; nColumn < CLogModel::ColumnCount; ++nColumn)
            lstCells << m_pModel->data(m_pModel->index(nRow, nColumn), Qt::DisplayRole).toString();
        lstRows << lstCells;
    }
    return lstRows;
}
