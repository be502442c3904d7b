#pragma once

#include "views/CLogModel.h"

#include <QCoreApplication>
#include <QPixmap>

#include <map>
#include <utility>
#include <vector>

// An icon provider that hands out one distinct picture per id and remembers what it was asked.
class CFakeIcons
{
public:
    IconProvider Provider()
    {
        return [this](int nIconId) {
            m_arrAsked.push_back(nIconId);
            auto it = m_mapIcons.find(nIconId);
            if (it == m_mapIcons.end()) {
                QPixmap pixmap(16, 16);
                pixmap.fill(QColor::fromRgb(static_cast<QRgb>(nIconId) * 0x10307));
                it = m_mapIcons.emplace(nIconId, QIcon(pixmap)).first;
            }
            return it->second;
        };
    }
    qint64 CacheKey(int nIconId) const { return m_mapIcons.at(nIconId).cacheKey(); }

    std::vector<int> m_arrAsked;

private:
    std::map<int, QIcon> m_mapIcons;
};

// Records every row insertion a model announces.
class CInsertRecorder
{
public:
    explicit CInsertRecorder(const QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int nFirst, int nLast) {
                             m_arrInserts.emplace_back(nFirst, nLast);
                         });
    }
    std::vector<std::pair<int, int>> m_arrInserts;

private:
    QObject m_context;
};

inline SLogEntry MakeEntry(const QByteArray& strName, int nIcon, const QByteArray& strText,
                           const QByteArray& strTime = "12/24/2026 10:00:00")
{
    return SLogEntry{strTime, strName, nIcon, strText};
}

// Runs the queued work of this event-loop turn, as the next turn would.
inline void NextTurn()
{
    QCoreApplication::processEvents();
}
