#include "views/CClientInfosModel.h"

#include "platform/CResourceModule.h"

CClientInfosModel::CClientInfosModel(QObject* pParent) : QAbstractTableModel(pParent)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
}

void CClientInfosModel::SetIconProvider(const IconProvider& fnIcons)
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrIcons[c] = fnIcons ? fnIcons(kImageIds[c]) : QIcon();
    if (HasRow())
        emit dataChanged(index(0, 0), index(0, ColumnCount - 1), {Qt::DecorationRole});
}

void CClientInfosModel::SetRow(const std::array<QString, ColumnCount>& arrCells)
{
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

QString CClientInfosModel::Title(int nColumn) const
{
    return nColumn >= 0 && nColumn < ColumnCount ? m_arrTitles[nColumn] : QString();
}

void CClientInfosModel::ReloadTitles()
{
    for (int c = 0; c < ColumnCount; ++c)
        m_arrTitles[c] = LoadString(kTitleIds[c]);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int CClientInfosModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !HasRow() ? 0 : 1;
}

int CClientInfosModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CClientInfosModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int c = index.column();
    switch (nRole) {
    case Qt::DisplayRole:
        return (*m_arrCells)[c];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(c));
    case Qt::DecorationRole:
        return m_arrIcons[c].isNull() ? QVariant() : QVariant(m_arrIcons[c]);
    case ImageIdRole:
        return kImageIds[c];
    default:
        return {};
    }
}

QVariant CClientInfosModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= ColumnCount)
        return {};
    if (nRole == Qt::DisplayRole)
        return m_arrTitles[nSection];
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(nSection));
    return {};
}

Qt::ItemFlags CClientInfosModel::flags(const QModelIndex& index) const
{
    // Read only: the row can be neither selected nor focused.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

Qt::Alignment CClientInfosModel::Alignment(int nColumn)
{
    // The count and the session time are centred; address and port are left aligned.
    const bool bCentred = nColumn == ColumnMessages || nColumn == ColumnSession;
    return (bCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
