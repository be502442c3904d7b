#include "views/CClientsListModel.h"

#include "platform/CodePage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 1> kTitleIds = {IDS_COLUMN_USERS};

QLocale SortLocale()
{
    // A desktop without a language (the C locale) would compare code points and put every
    // accented letter after "z"; it sorts as English does instead.
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// Names sort as the desktop's language orders words ("émile" between "Bob" and "Zack"),
// without regard to letter case first, so "bob" sits next to "Bob"; the case-sensitive order
// (upper case first) only breaks ties.
const QCollator& CaselessCollator()
{
    static const QCollator s_caseless = [] {
        QCollator collator(SortLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }();
    return s_caseless;
}

// The image list: the ten avatars, by icon index.
std::vector<int> AvatarIds()
{
    std::vector<int> vecIds;
    for (int i = 0; i < kUserIconCount; ++i)
        vecIds.push_back(IDI_USER_0 + i);
    return vecIds;
}

} // namespace

CClientsListModel::CClientsListModel(QObject* pParent)
    : CReportModel(kTitleIds, AvatarIds(), pParent)
{
}

void CClientsListModel::Reset(const UserSnapshots& vecUsers, bool bAscending)
{
    // Each name's collation key is made once, not on every comparison of the sort.
    struct SKeyedRow
    {
        SRow m_row;
        QCollatorSortKey m_key;
    };
    const QCollator& collator = CaselessCollator();
    std::vector<SKeyedRow> vecKeyed;
    vecKeyed.reserve(vecUsers.size());
    for (const SUserSnapshot& user : vecUsers) {
        QString strText = CodePage::ToUnicode(user.m_strName);
        QCollatorSortKey key = collator.sortKey(strText);
        vecKeyed.push_back({{user.m_strName, std::move(strText), user.m_nIcon}, std::move(key)});
    }
    const auto fnLess = [](const SKeyedRow& left, const SKeyedRow& right) {
        const int nOrder = left.m_key.compare(right.m_key);
        return nOrder != 0 ? nOrder < 0 : left.m_row.m_strText < right.m_row.m_strText;
    };
    // Equal names keep the registry's order in either direction.
    std::stable_sort(vecKeyed.begin(), vecKeyed.end(), [&](const SKeyedRow& a, const SKeyedRow& b) {
        return bAscending ? fnLess(a, b) : fnLess(b, a);
    });
    std::vector<SRow> vecRows;
    vecRows.reserve(vecKeyed.size());
    for (SKeyedRow& keyed : vecKeyed)
        vecRows.push_back(std::move(keyed.m_row));
    beginResetModel();
    m_vecRows = std::move(vecRows);
    endResetModel();
}

void CClientsListModel::DeleteAllItems()
{
    if (m_vecRows.empty())
        return;
    beginResetModel();
    m_vecRows.clear();
    endResetModel();
}

QByteArray CClientsListModel::Name(int nRow) const
{
    if (nRow < 0 || nRow >= rowCount())
        return {};
    return m_vecRows[static_cast<std::size_t>(nRow)].m_strName;
}

int CClientsListModel::AvatarId(int nIcon)
{
    return nIcon >= 0 && nIcon < kUserIconCount ? IDI_USER_0 + nIcon : 0;
}

int CClientsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vecRows.size());
}

QVariant CClientsListModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return {};
    const SRow& row = m_vecRows[static_cast<std::size_t>(index.row())];
    if (nRole == Qt::DisplayRole)
        return row.m_strText;
    // The image list holds the avatars by icon index.
    return CellLook(0, row.m_nIcon, nRole);
}
