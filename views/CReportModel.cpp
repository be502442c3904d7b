#include "views/CReportModel.h"

#include "platform/CResourceModule.h"

CReportModel::CReportModel(std::span<const int> arrTitleIds, std::span<const int> arrImageIds,
                           QObject* pParent)
    : QAbstractTableModel(pParent), m_arrTitleIds(arrTitleIds.begin(), arrTitleIds.end()),
      m_arrTitles(arrTitleIds.size()), m_arrImageIds(arrImageIds.begin(), arrImageIds.end()),
      m_arrImages(m_arrImageIds.size())
{
    for (std::size_t c = 0; c < m_arrTitleIds.size(); ++c)
        m_arrTitles[c] = LoadString(m_arrTitleIds[c]);
}

void CReportModel::SetIconProvider(const IconProvider& fnIcons)
{
    for (std::size_t i = 0; i < m_arrImageIds.size(); ++i)
        m_arrImages[i] = fnIcons ? fnIcons(m_arrImageIds[i]) : QIcon();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DecorationRole});
}

QString CReportModel::Title(int nColumn) const
{
    return nColumn >= 0 && nColumn < columnCount() ? m_arrTitles[nColumn] : QString();
}

void CReportModel::ReloadTitles()
{
    for (std::size_t c = 0; c < m_arrTitleIds.size(); ++c)
        m_arrTitles[c] = LoadString(m_arrTitleIds[c]);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int CReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_arrTitles.size());
}

QVariant CReportModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= columnCount())
        return {};
    if (nRole == Qt::DisplayRole)
        return m_arrTitles[nSection];
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(nSection));
    return {};
}

Qt::ItemFlags CReportModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

Qt::Alignment CReportModel::ColumnAlignment(int /*nColumn*/) const
{
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant CReportModel::Image(int nPosition) const
{
    if (nPosition < 0 || nPosition >= ImageCount() || m_arrImages[nPosition].isNull())
        return {};
    return m_arrImages[nPosition];
}

QVariant CReportModel::CellLook(int nColumn, int nPosition, int nRole) const
{
    switch (nRole) {
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(nColumn));
    case Qt::DecorationRole:
        return Image(nPosition);
    case ImageIdRole:
        return nPosition >= 0 && nPosition < ImageCount() ? QVariant(ImageId(nPosition))
                                                          : QVariant();
    default:
        return {};
    }
}
