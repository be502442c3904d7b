/*
 * Widens the listed columns of a table until title, sample text and first rows fit, leaving alone
 * a width the operator chose. Construction records the operator's columns, connects the signals
 * and fits once; later title, font and style changes fit again, while the first non-empty set of
 * rows is measured a single time. Each width change made here goes through Widen, which skips the
 * operator's columns and never narrows one.
 */
#include "views/CColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Every digit replaced by the widest one, so that no time or count can need more room.
QString WidestDigits(QString strText, const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t c = u'1'; c <= u'9'; ++c)
        if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(widest))
            widest = QChar(c);
    for (QChar& c : strText)
        if (c.isDigit())
            c = widest;
    return strText;
}

} // namespace

CColumnFitter::CColumnFitter(QTableView& view, const QList<int>& lstColumns,
                             const QList<int>& lstProgramWidths, SampleText fnSample)
    : QObject(&view), m_view(view), m_lstColumns(lstColumns), m_fnSample(std::move(fnSample))
{
    QHeaderView* pHeader = m_view.horizontalHeader();
    // A column outside lstProgramWidths whose width already differs from the needed one counts as
    // the operator's. This has to precede Fit, which would widen a narrow column and hide the
    // difference.
    for (int c : m_lstColumns)
        if (!lstProgramWidths.contains(c) && pHeader->sectionSize(c) != NeededWidth(c))
            m_setOperator.insert(c);
    // Whatever resizes a column besides this class is the operator (a drag, a double click).
    connect(pHeader, &QHeaderView::sectionResized, this, [this](int nColumn) {
        if (!m_bResizing)
            m_setOperator.insert(nColumn);
    });
    // The model is read once here, so it must be set on the view beforehand for row and title
    // changes to be followed.
    if (QAbstractItemModel* pModel = m_view.model()) {
        connect(pModel, &QAbstractItemModel::rowsInserted, this, &CColumnFitter::FitRowsOnce);
        connect(pModel, &QAbstractItemModel::modelReset, this, &CColumnFitter::FitRowsOnce);
        connect(pModel, &QAbstractItemModel::headerDataChanged, this, &CColumnFitter::Fit);
    }
    m_view.installEventFilter(this);
    Fit();
}

void CColumnFitter::Fit()
{
    for (int c : m_lstColumns)
        Widen(c, NeededWidth(c));
}

int CColumnFitter::NeededWidth(int nColumn) const
{
    const QHeaderView* pHeader = m_view.horizontalHeader();
    // Without a sample the title alone decides; a title of 60 and a sample of 85 give 85.
    int nWidth = pHeader->sectionSizeHint(nColumn);
    const QString strSample = m_fnSample ? m_fnSample(nColumn) : QString();
    if (!strSample.isEmpty()) {
        // Measured as the list draws a cell: picture, margins and text.
        QStyleOptionViewItem option;
        option.initFrom(m_view.viewport());
        option.font = m_view.font();
        option.fontMetrics = m_view.fontMetrics();
        option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.decorationSize = m_view.iconSize();
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.text = WidestDigits(strSample, option.fontMetrics);
        const QSize size =
            m_view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &m_view);
        nWidth = std::max(nWidth, size.width());
    }
    return nWidth;
}

bool CColumnFitter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == &m_view &&
        (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange))
        Fit();
    return QObject::eventFilter(pWatched, pEvent);
}

void CColumnFitter::Widen(int nColumn, int nWidth)
{
    QHeaderView* pHeader = m_view.horizontalHeader();
    if (m_setOperator.contains(nColumn) || pHeader->sectionSize(nColumn) >= nWidth)
        return;
    // resizeSection emits sectionResized before it returns; the flag keeps the handler from
    // recording this change as the operator's.
    m_bResizing = true;
    pHeader->resizeSection(nColumn, nWidth);
    m_bResizing = false;
}

void CColumnFitter::FitRowsOnce()
{
    // An empty reset does not use up the single fit.
    if (m_bRowsFitted || !m_view.model() || m_view.model()->rowCount() == 0)
        return;
    m_bRowsFitted = true;
    // After the rows are laid out.
    QTimer::singleShot(0, this, [this] {
        // QTableView declares sizeHintForColumn protected; through the base class it is public,
        // and the virtual call still reaches the table's version.
        auto& itemView = static_cast<QAbstractItemView&>(m_view);
        for (int c : m_lstColumns)
            Widen(c, itemView.sizeHintForColumn(c));
    });
}
