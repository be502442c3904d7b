#include "views/CClientMessagesModel.h"

#include "platform/CodePage.h"

CClientMessagesModel::CClientMessagesModel(QObject* pParent)
    : CReportModel(kTitleIds, kImageIds, pParent)
{
}

void CClientMessagesModel::ShowUserMessages(const QByteArrayList& lstMessages)
{
    std::vector<SRow> vecRows;
    vecRows.reserve(static_cast<std::size_t>(lstMessages.size()));
    // Newest entry on top: walk the history from its end.
    for (auto it = lstMessages.crbegin(); it != lstMessages.crend(); ++it) {
        const QByteArray& strEntry = *it;
        if (strEntry.size() < kShortestShown)
            continue;
        // Only the first semicolon separates: the text may hold more. Without one, the time
        // is empty and the text is the whole entry.
        const qsizetype nSplit = strEntry.indexOf(';');
        vecRows.push_back(
            {strEntry.left(std::max<qsizetype>(nSplit, 0)), strEntry.mid(nSplit + 1)});
    }
    beginResetModel();
    m_vecRows = std::move(vecRows);
    endResetModel();
}

void CClientMessagesModel::DeleteAllItems()
{
    if (m_vecRows.empty())
        return;
    beginResetModel();
    m_vecRows.clear();
    endResetModel();
}

QByteArray CClientMessagesModel::Cell(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= rowCount() || nColumn < 0 || nColumn >= ColumnCount)
        return {};
    const SRow& row = m_vecRows[static_cast<std::size_t>(nRow)];
    return nColumn == ColumnTime ? row.m_strTime : row.m_strText;
}

int CClientMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vecRows.size());
}

QVariant CClientMessagesModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int c = index.column();
    if (nRole == Qt::DisplayRole)
        return CodePage::ToUnicode(Cell(index.row(), c));
    return CellLook(c, c, nRole); // one image per column
}
