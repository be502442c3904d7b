#pragma once

#include "platform/ResourceIds.h"
#include "service/SUserSnapshot.h"
#include "views/CReportModel.h"

#include <vector>

// The rows of the users list: one screen name and avatar per registry entry, kept sorted by
// name. Each refresh copies what a row shows, so no registry entry is referenced afterwards.
class CClientsListModel : public CReportModel
{
    Q_OBJECT
public:
    explicit CClientsListModel(QObject* pParent = nullptr);

    // Replaces every row with the registry's entries, sorted by name in the given direction.
    void Reset(const UserSnapshots& vecUsers, bool bAscending);
    void DeleteAllItems();
    // A row's screen name in Windows-1252; empty outside the rows.
    QByteArray Name(int nRow) const;
    // The image resource id for an icon index, or 0 when the index has no avatar.
    static int AvatarId(int nIcon);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;

private:
    struct SRow
    {
        QByteArray m_strName;
        QString m_strText; // the name as shown, which is also the sort key
        int m_nIcon = 0;
    };

    std::vector<SRow> m_vecRows;
};
