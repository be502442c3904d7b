#pragma once

#include "tests/support/CFakeIcons.h"
#include "views/CLogModel.h"

#include <QCoreApplication>
#include <QPixmap>

#include <map>
#include <utility>
#include <vector>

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
