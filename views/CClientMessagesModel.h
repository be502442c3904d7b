#pragma once

#include "platform/ResourceIds.h"
#include "views/CReportModel.h"

#include <QByteArrayList>

#include <array>
#include <vector>

// The rows of a user's message history, newest on top: the time and the text of every
// recorded entry ("time;text") longer than 20 characters.
class CClientMessagesModel : public CReportModel
{
    Q_OBJECT
public:
    enum EColumn : int
    {
        ColumnTime,
        ColumnMessage,
        ColumnCount
    };
    static constexpr std::array<int, ColumnCount> kImageIds = {IDI_COLUMN_TIME, IDI_COLUMN_MESSAGE};
    static constexpr std::array<int, ColumnCount> kTitleIds = {IDS_COLUMN_TIME, IDS_COLUMN_MESSAGE};
    // An entry of this length or shorter has an empty text and is not shown.
    static constexpr qsizetype kShortestShown = 21;

    explicit CClientMessagesModel(QObject* pParent = nullptr);

    // Replaces every row with the entries of a history given oldest first.
    void ShowUserMessages(const QByteArrayList& lstMessages);
    void DeleteAllItems();
    // A cell's text in Windows-1252; empty outside the rows.
    QByteArray Cell(int nRow, int nColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;

private:
    struct SRow
    {
        QByteArray m_strTime;
        QByteArray m_strText;
    };

    std::vector<SRow> m_vecRows; // top row first
};
