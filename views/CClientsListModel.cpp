#include "views/CClientsListModel.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

constexpr int kTitleId = 32852; // "Users"

// Names compare without regard to letter case first, so "bob" sits next to "Bob"; the
// case-sensitive order only breaks ties.
bool NameLess(const QString& strLeft, const QString& strRight)
{
    const int nOrder = strLeft.compare(strRight, Qt::CaseInsensitive);
    return nOrder != 0 ? nOrder < 0 : strLeft.compare(strRight, Qt::CaseSensitive) < 0;
}

} // namespace

CClientsListModel::CClientsListModel(QObject* pParent)
    : QAbstractTableModel(pParent), m_strTitle(LoadString(kTitleId))
{
}

void CClientsListModel::SetIconProvider(const IconProvider& fnIcons)
{
    for (int i = 0; i < kAvatarCount; ++i)
        m_arrAvatars[i] = fnIcons ? fnIcons(kFirstAvatarId + i) : QIcon();
    if (!m_arrRows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void CClientsListModel::Reset(const CClientList& lstClients, bool bAscending)
{
    std::vector<SRow> arrRows;
    arrRows.reserve(lstClients.size());
    for (const std::unique_ptr<CClientRecord>& pRecord : lstClients) {
        if (pRecord)
            arrRows.push_back(
                {pRecord->m_strName, CodePage::ToUnicode(pRecord->m_strName), pRecord->m_nIcon});
    }
    // Equal names keep the registry's order in either direction.
    std::stable_sort(arrRows.begin(), arrRows.end(), [bAscending](const SRow& a, const SRow& b) {
        return bAscending ? NameLess(a.m_strText, b.m_strText) : NameLess(b.m_strText, a.m_strText);
    });
    beginResetModel();
    m_arrRows = std::move(arrRows);
    endResetModel();
}

void CClientsListModel::DeleteAllItems()
{
    if (m_arrRows.empty())
        return;
    beginResetModel();
    m_arrRows.clear();
    endResetModel();
}

QByteArray CClientsListModel::Name(int nRow) const
{
    if (nRow < 0 || nRow >= rowCount())
        return {};
    return m_arrRows[static_cast<std::size_t>(nRow)].m_strName;
}

int CClientsListModel::AvatarId(int nIcon)
{
    return nIcon >= 0 && nIcon < kAvatarCount ? kFirstAvatarId + nIcon : 0;
}

void CClientsListModel::ReloadTitles()
{
    m_strTitle = LoadString(kTitleId);
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int CClientsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_arrRows.size());
}

int CClientsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant CClientsListModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return {};
    const SRow& row = m_arrRows[static_cast<std::size_t>(index.row())];
    const int nAvatarId = AvatarId(row.m_nIcon);
    switch (nRole) {
    case Qt::DisplayRole:
        return row.m_strText;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole:
        if (nAvatarId == 0 || m_arrAvatars[row.m_nIcon].isNull())
            return {};
        return m_arrAvatars[row.m_nIcon];
    case ImageIdRole:
        return nAvatarId == 0 ? QVariant() : QVariant(nAvatarId);
    default:
        return {};
    }
}

QVariant CClientsListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection != 0)
        return {};
    if (nRole == Qt::DisplayRole)
        return m_strTitle;
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags CClientsListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
