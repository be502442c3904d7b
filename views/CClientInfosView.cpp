#include "views/CClientInfosView.h"

#include "views/ColumnWidths.h"

#include "platform/CResourceModule.h"
#include "views/EmptyNotice.h"
#include "views/ViewStringIds.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {

constexpr int kImageSize = 16;
constexpr int kTabTitleId = 32847;      // "Client's"
constexpr int kSessionFormatId = 32896; // "%D Days, %H:%M:%S"

QString TwoDigits(qint64 nValue)
{
    return QString::asprintf("%02lld", static_cast<long long>(nValue));
}

} // namespace

CClientInfosView::CClientInfosView(const IconProvider& fnIcons, QWidget* pParent)
    : QTableView(pParent), m_pModel(new CClientInfosModel(this))
{
    m_fnNow = [] { return std::time(nullptr); };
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
    setIconSize(QSize(kImageSize, kImageSize));
    // Read only: taking focus would make the row current and draw its focus frame.
    setFocusPolicy(Qt::NoFocus);

    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(std::max(fontMetrics().height(), kImageSize) + 4);

    QHeaderView* pColumns = horizontalHeader();
    pColumns->setHighlightSections(false);
    pColumns->setSectionsClickable(false);
    pColumns->setSectionsMovable(false);
    pColumns->setStretchLastSection(false);
    pColumns->setSectionResizeMode(QHeaderView::Interactive);
    pColumns->setMinimumSectionSize(0);
    for (int c = 0; c < CClientInfosModel::ColumnCount; ++c)
        pColumns->resizeSection(c, kBuiltInWidths[c]);
    WidenToContentsOnce(*this, {0, 1, 2, 3});

    m_timerSession.setInterval(kTickMilliseconds);
    connect(&m_timerSession, &QTimer::timeout, this, &CClientInfosView::OnTimer);
}

CClientInfosView::~CClientInfosView()
{
    m_timerSession.stop();
}

void CClientInfosView::ShowUserDetails(const QString& strAddress, const QString& strPort,
                                       const QString& strCount, std::time_t tConnect)
{
    m_pModel->DeleteAllItems();
    m_timerSession.stop();
    // Measured against the clock only here: picking the same user again re-measures.
    m_nSessionTime = static_cast<qint64>(m_fnNow()) - static_cast<qint64>(tConnect);
    m_pModel->SetRow({strAddress, strPort, strCount, SessionText()});
    m_timerSession.start();
    viewport()->update();
}

void CClientInfosView::DeleteAllItems()
{
    m_pModel->DeleteAllItems();
    m_timerSession.stop();
    viewport()->update();
}

QString CClientInfosView::GetUserDetailsText() const
{
    QStringList lstParts;
    for (int c = 0; c < CClientInfosModel::ColumnCount; ++c)
        lstParts << m_pModel->Title(c) + u':' + m_pModel->Cell(c);
    return lstParts.join(QStringLiteral(", "));
}

void CClientInfosView::ReloadTitles()
{
    m_pModel->ReloadTitles();
    viewport()->update();
}

void CClientInfosView::SetIconProvider(const IconProvider& fnIcons)
{
    m_pModel->SetIconProvider(fnIcons);
}

void CClientInfosView::OnTimer()
{
    ++m_nSessionTime;
    // The pattern is read on every tick, so a language switch shows from the next one on.
    m_pModel->SetCell(CClientInfosModel::ColumnSession, SessionText());
}

QString CClientInfosView::FormatSessionTime(const QString& strPattern, qint64 nSeconds)
{
    const qint64 nDays = nSeconds / 86400;
    const qint64 nHours = nSeconds / 3600 - 24 * nDays;
    const qint64 nMinutes = nSeconds / 60 - 60 * (nSeconds / 3600);
    const qint64 nSecs = nSeconds - 60 * (nSeconds / 60);
    QString out;
    out.reserve(strPattern.size() + 16);
    for (qsizetype i = 0; i < strPattern.size(); ++i) {
        const QChar c = strPattern[i];
        if (c != u'%') {
            out.append(c);
            continue;
        }
        if (++i == strPattern.size())
            break; // a lone "%" at the end gives nothing
        switch (strPattern[i].unicode()) {
        case u'D':
            out.append(QString::number(nDays));
            break;
        case u'H':
            out.append(TwoDigits(nHours));
            break;
        case u'M':
            out.append(TwoDigits(nMinutes));
            break;
        case u'S':
            out.append(TwoDigits(nSecs));
            break;
        default:
            out.append(strPattern[i]);
            break;
        }
    }
    return out;
}

QString CClientInfosView::ListTitle() const
{
    return LoadString(kTabTitleId);
}

QStringList CClientInfosView::ColumnTitles() const
{
    QStringList lstTitles;
    for (int c = 0; c < CClientInfosModel::ColumnCount; ++c)
        lstTitles << m_pModel->Title(c);
    return lstTitles;
}

QList<QStringList> CClientInfosView::RowTexts() const
{
    if (!m_pModel->HasRow())
        return {};
    QStringList lstCells;
    for (int c = 0; c < CClientInfosModel::ColumnCount; ++c)
        lstCells << m_pModel->Cell(c);
    return {lstCells};
}

bool CClientInfosView::HasRows() const
{
    return m_pModel->HasRow();
}

void CClientInfosView::mousePressEvent(QMouseEvent* pEvent)
{
    // Read only: a click neither selects nor focuses the row.
    pEvent->accept();
}

void CClientInfosView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
}

void CClientInfosView::paintEvent(QPaintEvent* pEvent)
{
    QTableView::paintEvent(pEvent);
    if (!m_pModel->HasRow())
        PaintEmptyNotice(*viewport(), LoadString(IDS_EMPTY_LIST));
}

QString CClientInfosView::SessionText() const
{
    return FormatSessionTime(LoadString(kSessionFormatId), m_nSessionTime);
}
