#include "views/CClientInfosView.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"

#include <QMouseEvent>

namespace {

QString TwoDigits(qint64 nValue)
{
    return QString::asprintf("%02lld", static_cast<long long>(nValue));
}

} // namespace

CClientInfosView::CClientInfosView(const IconProvider& fnIcons, QWidget* pParent)
    : CReportView(IDS_CLIENTS_TAB, IDS_EMPTY_LIST, pParent), m_pModel(new CClientInfosModel(this))
{
    m_fnNow = [] { return std::time(nullptr); };
    // The headings take their alignment from the model, column by column.
    SetUpReport(m_pModel, fnIcons, kBuiltInWidths, {.m_bAlignHeaderLeft = false});
    // Read only: taking focus would make the row current and draw its focus frame.
    setFocusPolicy(Qt::NoFocus);
    FitColumns({0, 1, 2, 3});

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

void CClientInfosView::mousePressEvent(QMouseEvent* pEvent)
{
    // Read only: a click neither selects nor focuses the row.
    pEvent->accept();
}

void CClientInfosView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
}

QString CClientInfosView::SessionText() const
{
    return FormatSessionTime(LoadString(IDS_SESSION_FORMAT), m_nSessionTime);
}

QString CClientInfosView::ColumnSample(int nColumn) const
{
    // A session of three-digit days: longer than any the clock shows soon.
    constexpr qint64 kLongSession = 999 * 86400 + 23 * 3600 + 59 * 60 + 59;
    return nColumn == CClientInfosModel::ColumnSession
               ? FormatSessionTime(LoadString(IDS_SESSION_FORMAT), kLongSession)
               : QString();
}
