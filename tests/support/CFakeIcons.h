#pragma once

#include <QIcon>

#include <functional>
#include <map>
#include <vector>

// An icon provider for views under test: one distinct picture per id (its colour follows the
// id), and the ids asked for, in order.
class CFakeIcons
{
public:
    std::function<QIcon(int nIconId)> Provider();
    qint64 CacheKey(int nIconId) const { return m_mapIcons.at(nIconId).cacheKey(); }

    std::vector<int> m_vecAsked;

private:
    std::map<int, QIcon> m_mapIcons;
};
