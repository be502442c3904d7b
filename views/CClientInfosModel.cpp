/*
 * Holds a table of at most one row and keeps attached views in step with it: each change to the
 * cells is announced through the model's signals, and reads first check that the row exists.
 */
#include "views/CClientInfosModel.h"

CClientInfosModel::CClientInfosModel(QObject* pParent) : CReportModel(kTitleIds, kImageIds, pParent)
{
}

void CClientInfosModel::SetRow(const std::array<QString, ColumnCount>& arrCells)
{
    // An existing row is overwritten in place; only the first one is announced as an insertion.
    if (HasRow()) {
        m_arrCells = arrCells;
        emit dataChanged(index(0, 0), index(0, ColumnCount - 1), {Qt::DisplayRole});
        return;
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_arrCells = arrCells;
    endInsertRows();
}

void CClientInfosModel::SetCell(int nColumn, const QString& strText)
{
    if (!HasRow() || nColumn < 0 || nColumn >= ColumnCount)
        return;
    (*m_arrCells)[nColumn] = strText;
    emit dataChanged(index(0, nColumn), index(0, nColumn), {Qt::DisplayRole});
}

void CClientInfosModel::DeleteAllItems()
{
    if (!HasRow())
        return;
    // The cells must be cleared between the begin and end calls, or views would see a row count
    // that does not match the announced change.
    beginRemoveRows(QModelIndex(), 0, 0);
    m_arrCells.reset();
    endRemoveRows();
}

QString CClientInfosModel::Cell(int nColumn) const
{
    if (!HasRow() || nColumn < 0 || nColumn >= ColumnCount)
        return {};
    return (*m_arrCells)[nColumn];
}

int CClientInfosModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !HasRow() ? 0 : 1;
}

QVariant CClientInfosModel::data(const QModelIndex& index, int nRole) const
{
    // Without a row rowCount() is 0, so this also keeps the empty cells from being read.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int c = index.column();
    if (nRole == Qt::DisplayRole)
        return (*m_arrCells)[c];
    return CellLook(c, c, nRole); // one image per column
}

Qt::ItemFlags CClientInfosModel::flags(const QModelIndex& index) const
{
    // ItemIsSelectable is left out, so the row cannot be selected.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

Qt::Alignment CClientInfosModel::ColumnAlignment(int nColumn) const
{
    const bool bCentred = nColumn == ColumnMessages || nColumn == ColumnSession;
    return (bCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
