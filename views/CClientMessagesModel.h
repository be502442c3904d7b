#pragma once

#include "views/CLogModel.h"

#include <QAbstractTableModel>
#include <QByteArrayList>
#include <QIcon>

#include <array>
#include <vector>

// The rows of a user's message history, newest on top: the time and the text of every
// recorded entry ("time;text") longer than 20 characters.
class CClientMessagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum EColumn : int
    {
        ColumnTime,
        ColumnMessage,
        ColumnCount
    };
    // The icon resource id a cell shows.
    static constexpr int ImageIdRole = Qt::UserRole + 1;
    static constexpr std::array<int, ColumnCount> kImageIds = {159, 160};
    static constexpr std::array<int, ColumnCount> kTitleIds = {32850, 32851};
    // An entry of this length or shorter has an empty text and is not shown.
    static constexpr qsizetype kShortestShown = 21;

    explicit CClientMessagesModel(QObject* pParent = nullptr);

    // Loads the two cell pictures (an empty provider leaves the cells without one).
    void SetIconProvider(const IconProvider& fnIcons);

    // Replaces every row with the entries of a history given oldest first.
    void ShowUserMessages(const QByteArrayList& lstMessages);
    void DeleteAllItems();
    // A cell's text in Windows-1252; empty outside the rows.
    QByteArray Cell(int nRow, int nColumn) const;
    QString Title(int nColumn) const;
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
        QByteArray m_strTime;
        QByteArray m_strText;
    };

    std::vector<SRow> m_arrRows; // top row first
    std::array<QIcon, ColumnCount> m_arrIcons;
    std::array<QString, ColumnCount> m_arrTitles;
};
