#pragma once

#include "views/CLogModel.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <optional>

// The one row of the user details view: address, port, message count and session time, each
// cell with its picture. The model holds no row or exactly one.
class CClientInfosModel : public QAbstractTableModel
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
    // The icon resource id a cell shows.
    static constexpr int ImageIdRole = Qt::UserRole + 1;
    static constexpr std::array<int, ColumnCount> kImageIds = {163, 161, 164, 162};
    static constexpr std::array<int, ColumnCount> kTitleIds = {32853, 32889, 32855, 32854};

    explicit CClientInfosModel(QObject* pParent = nullptr);

    // Loads the four cell pictures (an empty provider leaves the cells without one).
    void SetIconProvider(const IconProvider& fnIcons);

    // Replaces the row (or creates it) with four cell texts.
    void SetRow(const std::array<QString, ColumnCount>& arrCells);
    // Sets one cell's text; nothing happens while there is no row.
    void SetCell(int nColumn, const QString& strText);
    void DeleteAllItems();
    bool HasRow() const { return m_arrCells.has_value(); }
    // A cell's text; empty while there is no row.
    QString Cell(int nColumn) const;
    QString Title(int nColumn) const;
    void ReloadTitles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static Qt::Alignment Alignment(int nColumn);

    std::optional<std::array<QString, ColumnCount>> m_arrCells;
    std::array<QIcon, ColumnCount> m_arrIcons;
    std::array<QString, ColumnCount> m_arrTitles;
};
