/*
 * Holds the titles and pictures that report lists share and answers the view's questions about
 * header, flags and cell look. Derived models supply the rows and text, and pass the other roles
 * to CellLook with the image position they chose. Titles are loaded at construction, pictures only
 * when SetIconProvider is called, so until then the decoration role yields no value.
 */
#include "views/CReportModel.h"

#include "platform/CResourceModule.h"

// m_vecImages takes its size from m_vecImageIds, so the ids must stay declared before it in the
// class.
CReportModel::CReportModel(std::span<const int> arrTitleIds, std::span<const int> arrImageIds,
                           QObject* pParent)
    : QAbstractTableModel(pParent), m_vecTitleIds(arrTitleIds.begin(), arrTitleIds.end()),
      m_vecTitles(arrTitleIds.size()), m_vecImageIds(arrImageIds.begin(), arrImageIds.end()),
      m_vecImages(m_vecImageIds.size())
{
    for (std::size_t c = 0; c < m_vecTitleIds.size(); ++c)
        m_vecTitles[c] = LoadString(m_vecTitleIds[c]);
}

void CReportModel::SetIconProvider(const IconProvider& fnIcons)
{
    for (std::size_t i = 0; i < m_vecImageIds.size(); ++i)
        m_vecImages[i] = fnIcons ? fnIcons(m_vecImageIds[i]) : QIcon();
    // Without rows there is no valid last index to report. Only the decoration role is named,
    // because texts and alignment stay as they were.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DecorationRole});
}

QString CReportModel::Title(int nColumn) const
{
    return nColumn >= 0 && nColumn < columnCount() ? m_vecTitles[nColumn] : QString();
}

void CReportModel::ReloadTitles()
{
    for (std::size_t c = 0; c < m_vecTitleIds.size(); ++c)
        m_vecTitles[c] = LoadString(m_vecTitleIds[c]);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int CReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vecTitles.size());
}

QVariant CReportModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= columnCount())
        return {};
    if (nRole == Qt::DisplayRole)
        return m_vecTitles[nSection];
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
    if (nPosition < 0 || nPosition >= ImageCount() || m_vecImages[nPosition].isNull())
        return {};
    return m_vecImages[nPosition];
}

QVariant CReportModel::CellLook(int nColumn, int nPosition, int nRole) const
{
    switch (nRole) {
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(nColumn));
    case Qt::DecorationRole:
        return Image(nPosition);
    case ImageIdRole:
        // The id is given even while the picture itself is null, unlike the decoration role.
        return nPosition >= 0 && nPosition < ImageCount() ? QVariant(ImageId(nPosition))
                                                          : QVariant();
    default:
        return {};
    }
}
