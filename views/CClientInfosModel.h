#pragma once

#include "platform/ResourceIds.h"
#include "views/CReportModel.h"

#include <array>
#include <optional>

// The one row of the user details view: address, port, message count and session time, each
// cell with its picture. The model holds no row or exactly one.
class CClientInfosModel : public CReportModel
{
    Q_OBJECT
public:
    enum EColumn : int
    {
        ColumnAddress,
        ColumnPort,
        ColumnMessages,
        ColumnSession,
        ColumnCount
    };
    static constexpr std::array<int, ColumnCount> kImageIds = {
        IDI_COLUMN_USER_IP, IDI_COLUMN_PORT, IDI_COLUMN_TOTAL_MESSAGES, IDI_COLUMN_SESSION_TIME};
    static constexpr std::array<int, ColumnCount> kTitleIds = {
        IDS_COLUMN_USER_IP, IDS_COLUMN_PORT, IDS_COLUMN_TOTAL_MESSAGES, IDS_COLUMN_SESSION_TIME};

    explicit CClientInfosModel(QObject* pParent = nullptr);

    // Replaces the row (or creates it) with four cell texts.
    void SetRow(const std::array<QString, ColumnCount>& arrCells);
    // Sets one cell's text; nothing happens while there is no row.
    void SetCell(int nColumn, const QString& strText);
    void DeleteAllItems();
    bool HasRow() const { return m_arrCells.has_value(); }
    // A cell's text; empty while there is no row.
    QString Cell(int nColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    // Read only: the row can be neither selected nor focused.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // The count and the session time are centred; address and port are left aligned.
    Qt::Alignment ColumnAlignment(int nColumn) const override;

private:
    std::optional<std::array<QString, ColumnCount>> m_arrCells;
};
