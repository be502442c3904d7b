#include "views/CLogModel.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "views/ViewStringIds.h"

#include <cstring>

namespace {

constexpr int kTitleIds[CLogModel::ColumnCount] = {IDS_COLUMN_TIME, IDS_COLUMN_FROM,
                                                   IDS_COLUMN_MESSAGE};
// A flood can leave a large queue behind; its storage is released past this many entries.
constexpr std::size_t kKeptPendingCapacity = 1024;

} // namespace

CLogModel::CLogModel(SLogImages images, QObject* pParent)
    : QAbstractTableModel(pParent), m_images(std::move(images))
{
    m_timerFlush.setSingleShot(true);
    m_timerFlush.setInterval(0);
    connect(&m_timerFlush, &QTimer::timeout, this, &CLogModel::Flush);
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
}

void CLogModel::SetIconProvider(const IconProvider& fnIcons)
{
    m_arrIcons.clear();
    m_arrIcons.reserve(m_images.m_arrIconIds.size());
    for (int nIconId : m_images.m_arrIconIds)
        m_arrIcons.push_back(fnIcons ? fnIcons(nIconId) : QIcon());
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DecorationRole});
}

void CLogModel::AddEntry(const LogEntry& entry)
{
    m_arrPending.push_back(MakeRow(entry));
    if (!m_timerFlush.isActive())
        m_timerFlush.start();
}

void CLogModel::Flush()
{
    m_timerFlush.stop();
    if (m_arrPending.empty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(m_arrPending.size()) - 1);
    for (SRow& row : m_arrPending)
        m_rows.push_front(std::move(row));
    m_arrPending.clear();
    endInsertRows();
    if (m_arrPending.capacity() > kKeptPendingCapacity)
        std::vector<SRow>().swap(m_arrPending);
}

void CLogModel::DeleteAllItems()
{
    m_timerFlush.stop();
    std::vector<SRow>().swap(m_arrPending);
    if (m_rows.empty())
        return;
    beginResetModel();
    std::deque<SRow>().swap(m_rows);
    endResetModel();
}

LogEntry CLogModel::Entry(int nRow) const
{
    if (nRow < 0 || nRow >= rowCount())
        return {};
    const SRow& row = m_rows[static_cast<std::size_t>(nRow)];
    return LogEntry{Field(row, ColumnTime).toByteArray(), Field(row, ColumnFrom).toByteArray(),
                    row.m_nIcon, Field(row, ColumnMessage).toByteArray()};
}

void CLogModel::ReloadTitles()
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int CLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CLogModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const SRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (nRole) {
    case Qt::DisplayRole:
        return CodePage::ToUnicode(Field(row, index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole: {
        const int nPosition = ImagePosition(row, index.column());
        if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= m_arrIcons.size() ||
            m_arrIcons[nPosition].isNull())
            return {};
        return m_arrIcons[nPosition];
    }
    case ImageIdRole: {
        const int nPosition = ImagePosition(row, index.column());
        return nPosition < 0 ? QVariant() : QVariant(m_images.m_arrIconIds[nPosition]);
    }
    default:
        return {};
    }
}

QVariant CLogModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= ColumnCount)
        return {};
    if (nRole == Qt::DisplayRole)
        return m_arrTitles[nSection];
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags CLogModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

CLogModel::SRow CLogModel::MakeRow(const LogEntry& entry)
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
    qint64 nPosition = -1;
    if (nColumn == ColumnTime)
        nPosition = kClockPosition;
    else if (nColumn == ColumnMessage)
        nPosition = kEnvelopePosition;
    else if (m_images.m_pfnFromPosition)
        nPosition = m_images.m_pfnFromPosition(row.m_nIcon);
    const auto nImages = static_cast<qint64>(m_images.m_arrIconIds.size());
    return nPosition >= 0 && nPosition < nImages ? static_cast<int>(nPosition) : -1;
}
