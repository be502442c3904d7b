#pragma once

#include "service/CClientRecord.h"
#include "views/CLogModel.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <vector>

// The rows of the users list: one screen name and avatar per registry entry, kept sorted by
// name. Each refresh copies what a row shows, so no registry entry is referenced afterwards.
class CClientsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The icon resource id a row shows; no value when its icon index has no avatar.
    static constexpr int ImageIdRole = Qt::UserRole + 1;
    static constexpr int kFirstAvatarId = 149;
    static constexpr int kAvatarCount = 10;

    explicit CClientsListModel(QObject* pParent = nullptr);

    // Loads the ten avatars (an empty provider leaves every row without a picture).
    void SetIconProvider(const IconProvider& fnIcons);

    // Replaces every row with the registry's entries, sorted by name in the given direction.
    void Reset(const CClientList& lstClients, bool bAscending);
    void DeleteAllItems();
    // A row's screen name in Windows-1252; empty outside the rows.
    QByteArray Name(int nRow) const;
    // The image resource id for an icon index, or 0 when the index has no avatar.
    static int AvatarId(int nIcon);
    void ReloadTitles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct SRow
    {
        QByteArray m_strName;
        QString m_strText; // the name as shown, which is also the sort key
        int m_nIcon = 0;
    };

    std::vector<SRow> m_arrRows;
    std::array<QIcon, kAvatarCount> m_arrAvatars;
    QString m_strTitle;
};
