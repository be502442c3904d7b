/*
 * Returns a function that records each id and paints its icon once, so repeats share a cache key;
 * the object must outlive that function.
 */
#include "tests/support/CFakeIcons.h"

#include <QPixmap>

std::function<QIcon(int nIconId)> CFakeIcons::Provider()
{
    return [this](int nIconId) {
        m_vecAsked.push_back(nIconId);
        auto it = m_mapIcons.find(nIconId);
        if (it == m_mapIcons.end()) {
            QPixmap pixmap(16, 16);
            pixmap.fill(QColor::fromRgb(static_cast<QRgb>(nIconId) * 0x10307));
            it = m_mapIcons.emplace(nIconId, QIcon(pixmap)).first;
        }
        return it->second;
    };
}
