#include "views/CClientMessagesModel.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"

CClientMessagesModel::CClientMessagesModel(QObject* pParent) : QAbstractTableModel(pParent)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
}

void CClientMessagesModel::SetIconProvider(const IconProvider& fnIcons)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrIcons[c] = fnIcons ? fnIcons(kImageIds[c]) : QIcon();
    if (!m_arrRows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DecorationRole});
}

void CClientMessagesModel::ShowUserMessages(const QByteArrayList& lstMessages)
{
    std::vector<SRow> arrRows;
    arrRows.reserve(static_cast<std::size_t>(lstMessages.size()));
    // Newest entry on top: walk the history from its end.
    for (auto it = lstMessages.crbegin(); it != lstMessages.crend(); ++it) {
        const QByteArray& strEntry = *it;
        if (strEntry.size() < kShortestShown)
            continue;
        // Only the first semicolon separates: the text may hold more. Without one, the time
        // is empty and the text is the whole entry.
        const qsizetype nSplit = strEntry.indexOf(';');
        arrRows.push_back(
            {strEntry.left(std::max<qsizetype>(nSplit, 0)), strEntry.mid(nSplit + 1)});
    }
    beginResetModel();
    m_arrRows = std::move(arrRows);
    endResetModel();
}

void CClientMessagesModel::DeleteAllItems()
{
    if (m_arrRows.empty())
        return;
    beginResetModel();
    m_arrRows.clear();
    endResetModel();
}

QByteArray CClientMessagesModel::Cell(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= rowCount() || nColumn < 0 || nColumn >= ColumnCount)
        return {};
    const SRow& row = m_arrRows[static_cast<std::size_t>(nRow)];
    return nColumn == ColumnTime ? row.m_strTime : row.m_strText;
}

QString CClientMessagesModel::Title(int nColumn) const
{
    return nColumn >= 0 && nColumn < ColumnCount ? m_arrTitles[nColumn] : QString();
}

void CClientMessagesModel::ReloadTitles()
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int CClientMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_arrRows.size());
}

int CClientMessagesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CClientMessagesModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int c = index.column();
    switch (nRole) {
    case Qt::DisplayRole:
        return CodePage::ToUnicode(Cell(index.row(), c));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole:
        return m_arrIcons[c].isNull() ? QVariant() : QVariant(m_arrIcons[c]);
    case ImageIdRole:
        return kImageIds[c];
    default:
        return {};
    }
}

QVariant CClientMessagesModel::headerData(int nSection, Qt::Orientation orientation,
                                          int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= ColumnCount)
        return {};
    if (nRole == Qt::DisplayRole)
        return m_arrTitles[nSection];
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags CClientMessagesModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
