/*
 * Shows a report model as a read-only table with whole-row selection, its own focus frame and a
 * notice when there are no rows. A derived view calls SetUpReport first, since most other methods
 * use the model set there, and then KeepColumnWidths or FitColumns to attach a column fitter.
 * Widths are loaded from the settings in KeepColumnWidths and written back at destruction.
 * RowTexts, ColumnTitles and ListTitle hand the same content out as plain text.
 */
#include "views/CReportView.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "platform/TimeFormat.h"
#include "views/CColumnFitter.h"
#include "views/ColumnWidths.h"
#include "views/EmptyNotice.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kImageSize = 16;

// Rows are selected whole, so the focus frame goes around the whole row (the view draws it):
// no cell draws one of its own.
class CRowFocusDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        // The flag is cleared on a copy because the option passed in is const.
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(pPainter, cell, index);
    }
};

// A time stamp in the current language's pattern, for the time column.
QString TimeSample()
{
    // Two-digit day, month and hour: no shorter than any other time in the same pattern.
    std::tm parts{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 28 December 2026, 22:58:58. The -1 in
    // tm_isdst lets mktime work out whether daylight saving applies.
    parts.tm_year = 2026 - 1900;
    parts.tm_mon = 11;
    parts.tm_mday = 28;
    parts.tm_hour = 22;
    parts.tm_min = 58;
    parts.tm_sec = 58;
    parts.tm_isdst = -1;
    return TimeFormat::Format(std::mktime(&parts), LoadString(IDS_TIME_FORMAT));
}

} // namespace

CReportView::CReportView(int nListTitleId, int nEmptyNoticeId, QWidget* pParent)
    : QTableView(pParent), m_nListTitleId(nListTitleId), m_nEmptyNoticeId(nEmptyNoticeId)
{
}

CReportView::~CReportView()
{
    // The header is a child of the view and still exists here, as the base destructor has not run
    // yet. Without KeepColumnWidths there is no store and nothing is saved.
    if (m_pSettings)
        SaveColumnWidths(*horizontalHeader(), *m_pSettings, m_strSection);
}

void CReportView::SetUpReport(CReportModel* pModel, const IconProvider& fnIcons,
                              std::span<const int> arrWidths, const SReportStyle& style)
{
    m_pReportModel = pModel;
    m_nTimeColumn = style.m_nTimeColumn;
    pModel->SetIconProvider(fnIcons);
    // This creates the header's sections; the resizeSection calls at the end need them.
    setModel(pModel);

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // the models keep their own order
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    if (style.m_bScrollPerPixel)
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(kImageSize, kImageSize));
    // The view does not take ownership of a delegate set this way; the parent passed here is what
    // deletes it.
    setItemDelegate(new CRowFocusDelegate(this));

    // Every row has the same height, so the view never measures rows one by one.
    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    // The taller of text and icon plus 4 pixels: a font height of 13 gives max(13, 16) + 4 = 20,
    // one of 19 gives 23. The font is read once, here.
    pRows->setDefaultSectionSize(std::max(fontMetrics().height(), kImageSize) + 4);

    QHeaderView* pColumns = horizontalHeader();
    if (style.m_bAlignHeaderLeft)
        pColumns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pColumns->setHighlightSections(false);
    pColumns->setSectionsClickable(style.m_bClickableHeader);
    pColumns->setSectionsMovable(false);
    pColumns->setStretchLastSection(false);
    pColumns->setSectionResizeMode(QHeaderView::Interactive);
    pColumns->setMinimumSectionSize(0); // a column may be dragged down to nothing
    for (std::size_t c = 0; c < arrWidths.size(); ++c)
        pColumns->resizeSection(static_cast<int>(c), arrWidths[c]);
}

void CReportView::KeepColumnWidths(CSettingsStore& settings, QString strSection)
{
    m_pSettings = &settings;
    m_strSection = std::move(strSection);
    QHeaderView* pColumns = horizontalHeader();
    // The settings are kept by address, so the store must outlive the view. SetUpReport must
    // already have run, or the header has no columns to load widths into.
    const QList<int> lstBuiltIn = LoadColumnWidths(*pColumns, *m_pSettings, m_strSection);
    QList<int> lstFit;
    // The last column is left out: with three columns the list is 0 and 1. Writing c + 1 < count
    // also copes with a header that has no columns.
    for (int c = 0; c + 1 < pColumns->count(); ++c)
        lstFit << c;
    m_pFitter = new CColumnFitter(*this, lstFit, lstBuiltIn,
                                  [this](int nColumn) { return ColumnSample(nColumn); });
}

// The alternative for views that do not keep widths: m_pSettings is not set here, so the
// destructor saves nothing on account of this call.
void CReportView::FitColumns(const QList<int>& lstColumns)
{
    m_pFitter = new CColumnFitter(*this, lstColumns, lstColumns,
                                  [this](int nColumn) { return ColumnSample(nColumn); });
}

QString CReportView::ColumnSample(int nColumn) const
{
    // The lower bound keeps a negative column from matching a negative m_nTimeColumn. Columns
    // other than the time column get an empty sample.
    return nColumn >= 0 && nColumn == m_nTimeColumn ? TimeSample() : QString();
}

void CReportView::ReloadTitles()
{
    m_pReportModel->ReloadTitles();
    // The empty notice is loaded from the string table on each paint, so a repaint is enough to
    // bring it into the current language.
    viewport()->update();
}

void CReportView::SetIconProvider(const IconProvider& fnIcons)
{
    m_pReportModel->SetIconProvider(fnIcons);
}

QString CReportView::ListTitle() const
{
    return LoadString(m_nListTitleId);
}

QStringList CReportView::ColumnTitles() const
{
    QStringList lstTitles;
    for (int c = 0; c < m_pReportModel->columnCount(); ++c)
        lstTitles << m_pReportModel->Title(c);
    return lstTitles;
}

// Reads the display text of each cell through the model, in row order, so the result matches what
// the cells show. The copy does not follow later changes to the model.
QList<QStringList> CReportView::RowTexts() const
{
    const int nRows = m_pReportModel->rowCount();
    const int nColumns = m_pReportModel->columnCount();
    QList<QStringList> lstRows;
    lstRows.reserve(nRows);
    for (int r = 0; r < nRows; ++r) {
        QStringList lstCells;
        for (int c = 0; c < nColumns; ++c)
            lstCells << m_pReportModel->index(r, c).data(Qt::DisplayRole).toString();
        lstRows << lstCells;
    }
    return lstRows;
}

bool CReportView::HasRows() const
{
    return m_pReportModel->rowCount() > 0;
}

void CReportView::paintEvent(QPaintEvent* pEvent)
{
    // The rows are painted first so that the focus frame and the notice end up on top of them.
    QTableView::paintEvent(pEvent);
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid()) {
        const int nColumns = m_pReportModel->columnCount();
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Uniting the first and last cells' rectangles spans the columns between them, giving one
        // frame for the row.
        focus.rect = visualRect(current.siblingAtColumn(0))
                         .united(visualRect(current.siblingAtColumn(nColumns - 1)));
        // Some styles draw a focus frame only when the keyboard focus flag is set, so it is set
        // even after a mouse click.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // The current row need not be selected, so the background given to the style depends on
        // whether it is.
        focus.backgroundColor =
            palette().color(selectionModel()->isRowSelected(current.row(), {}) ? QPalette::Highlight
                                                                               : QPalette::Base);
        QPainter painter(viewport());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (m_pReportModel->rowCount() == 0)
        EmptyNotice::Paint(*viewport(), LoadString(m_nEmptyNoticeId));
}
