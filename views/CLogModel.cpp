/*
 * Keeps log entries for a table view with the newest at row 0. Entries wait in m_vecPending,
 * oldest first, until the zero-interval timer, a full queue or a direct call runs Flush, which
 * moves them to the front of m_rows and trims the far end through DropOldest. Each row holds its
 * three texts as raw bytes in one buffer, cut apart by Field and converted to Unicode only when a
 * cell is displayed. Code that reads all rows has to flush first, or it misses the queued entries.
 */
#include "views/CLogModel.h"

#include "platform/CSettingsStore.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTitleIds[CLogModel::ColumnCount] = {IDS_COLUMN_TIME, IDS_COLUMN_FROM,
                                                   IDS_COLUMN_MESSAGE};
// A flood can leave a large queue behind; its storage is released past this many entries.
constexpr std::size_t kKeptPendingCapacity = 1024;

} // namespace

CLogModel::CLogModel(SLogImages images, QObject* pParent)
    : CReportModel(kTitleIds, images.m_vecIconIds, pParent),
      m_pfnFromPosition(images.m_pfnFromPosition), m_nMaxRows(Setting::MaxLogRows.m_nDefault)
{
    m_timerFlush.setSingleShot(true);
    m_timerFlush.setInterval(0);
    connect(&m_timerFlush, &QTimer::timeout, this, &CLogModel::Flush);
}

void CLogModel::SetMaxRows(int nMaxRows)
{
    // A limit of 0 or less becomes 1. DropOldest has to follow because Flush returns early when
    // nothing is queued, and a lowered limit would then leave the surplus rows in place.
    m_nMaxRows = std::max(1, nMaxRows);
    Flush();
    DropOldest();
}

void CLogModel::AddEntry(const SLogEntry& entry)
{
    m_vecPending.push_back(MakeRow(entry));
    // A turn that never ends (a flood while the window is busy) must not queue without end.
    if (std::ssize(m_vecPending) >= m_nMaxRows)
        Flush();
    else if (!m_timerFlush.isActive())
        m_timerFlush.start();
}

void CLogModel::Flush()
{
    m_timerFlush.stop();
    if (m_vecPending.empty())
        return;
    // Three queued entries A, B and C are announced as rows 0 to 2; pushing each to the front in
    // turn leaves C at row 0 and A at row 2.
    beginInsertRows(QModelIndex(), 0, static_cast<int>(m_vecPending.size()) - 1);
    for (SRow& row : m_vecPending)
        m_rows.push_front(std::move(row));
    m_vecPending.clear();
    endInsertRows();
    if (m_vecPending.capacity() > kKeptPendingCapacity)
        std::vector<SRow>().swap(m_vecPending);
    DropOldest();
}

void CLogModel::DropOldest()
{
    const int nRows = rowCount();
    if (nRows <= m_nMaxRows)
        return;
    // With a limit of 3 and 5 rows, rows 3 and 4 go.
    beginRemoveRows(QModelIndex(), m_nMaxRows, nRows - 1);
    m_rows.resize(static_cast<std::size_t>(m_nMaxRows));
    endRemoveRows();
    // The signal goes out once; DeleteAllItems arms it again.
    if (!m_bDropped) {
        m_bDropped = true;
        emit rowsDropped(m_nMaxRows);
    }
}

void CLogModel::DeleteAllItems()
{
    // The queue is emptied before the early return, so waiting entries cannot turn up in a cleared
    // log even when no row had been inserted yet.
    m_timerFlush.stop();
    std::vector<SRow>().swap(m_vecPending);
    m_bDropped = false;
    if (m_rows.empty())
        return;
    beginResetModel();
    std::deque<SRow>().swap(m_rows);
    endResetModel();
}

SLogEntry CLogModel::Entry(int nRow) const
{
    if (nRow < 0 || nRow >= rowCount())
        return {};
    const SRow& row = m_rows[static_cast<std::size_t>(nRow)];
    return SLogEntry{Field(row, ColumnTime).toByteArray(), Field(row, ColumnFrom).toByteArray(),
                     row.m_nIcon, Field(row, ColumnMessage).toByteArray()};
}

int CLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CLogModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const SRow& row = m_rows[static_cast<std::size_t>(index.row())];
    if (nRole == Qt::DisplayRole)
        return CodePage::ToUnicode(Field(row, index.column()));
    return CellLook(index.column(), ImagePosition(row, index.column()), nRole);
}

CLogModel::SRow CLogModel::MakeRow(const SLogEntry& entry)
{
    const qsizetype nTime = entry.m_strTime.size();
    const qsizetype nName = entry.m_strName.size();
    const qsizetype nText = entry.m_strText.size();
    SRow row;
    row.m_bytes = QByteArray(nTime + nName + nText, Qt::Uninitialized);
    char* p = row.m_bytes.data();
    std::memcpy(p, entry.m_strTime.constData(), nTime);
    std::memcpy(p + nTime, entry.m_strName.constData(), nName);
    std::memcpy(p + nTime + nName, entry.m_strText.constData(), nText);
    // A time of 8 bytes and a name of 6 put the name at 8 and the text at 14.
    row.m_nNameAt = nTime;
    row.m_nTextAt = nTime + nName;
    row.m_nIcon = entry.m_nIcon;
    return row;
}

QByteArrayView CLogModel::Field(const SRow& row, int nColumn)
{
    const QByteArrayView bytes(row.m_bytes);
    switch (nColumn) {
    case ColumnTime:
        return bytes.first(row.m_nNameAt);
    case ColumnFrom:
        return bytes.sliced(row.m_nNameAt, row.m_nTextAt - row.m_nNameAt);
    default:
        return bytes.sliced(row.m_nTextAt);
    }
}

int CLogModel::ImagePosition(const SRow& row, int nColumn) const
{
    // The 64-bit value is range-checked before it is narrowed, so a huge position cannot wrap
    // round to a valid one.
    qint64 nPosition = -1;
    if (nColumn == ColumnTime)
        nPosition = kClockPosition;
    else if (nColumn == ColumnMessage)
        nPosition = kEnvelopePosition;
    else if (m_pfnFromPosition)
        nPosition = m_pfnFromPosition(row.m_nIcon);
    return nPosition >= 0 && nPosition < ImageCount() ? static_cast<int>(nPosition) : -1;
}
