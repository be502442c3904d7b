#pragma once

#include "views/CReportModel.h"
#include "views/SLogEntry.h"

#include <QTimer>

#include <deque>
#include <vector>

// A log's image list and how an entry's icon index picks the image of its From cell.
struct SLogImages
{
    std::vector<int> m_vecIconIds; // icon resource id at each image-list position
    // Image-list position for an entry's icon index; a position outside the list shows no image.
    qint64 (*m_pfnFromPosition)(int nIcon) = nullptr;
};

// The rows of a communication log, newest first. AddEntry only queues the entry; everything
// queued is inserted on the next event-loop turn with one insertion at the top, so a flood of
// lines costs one view update per turn rather than one per line.
class CLogModel : public CReportModel
{
    Q_OBJECT
public:
    enum EColumn : int
    {
        ColumnTime,
        ColumnFrom,
        ColumnMessage,
        ColumnCount
    };
    // Image-list positions of the Time and Message cells of every row.
    static constexpr int kClockPosition = 0;
    static constexpr int kEnvelopePosition = 1;

    explicit CLogModel(SLogImages images, QObject* pParent = nullptr);

    // At most this many rows are kept (the setting's default until set); past it the oldest go.
    void SetMaxRows(int nMaxRows);
    int MaxRows() const { return m_nMaxRows; }

    void AddEntry(const SLogEntry& entry);
    // Inserts the queued entries now (before reading all rows, as export and printing do).
    void Flush();
    void DeleteAllItems();
    // True when there are rows or entries waiting to be inserted.
    bool HasEntries() const { return !m_rows.empty() || !m_vecPending.empty(); }
    // The entry shown in a row, with its Windows-1252 texts.
    SLogEntry Entry(int nRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;

signals:
    // Rows were dropped for the first time since the log was last emptied.
    void rowsDropped(int nMaxRows);

private:
    // One row in a single allocation: time, name and text back to back.
    struct SRow
    {
        QByteArray m_bytes;
        qsizetype m_nNameAt = 0;
        qsizetype m_nTextAt = 0;
        int m_nIcon = -1;
    };
    static SRow MakeRow(const SLogEntry& entry);
    static QByteArrayView Field(const SRow& row, int nColumn);
    // The cell's image-list position, or -1 when it shows no image.
    int ImagePosition(const SRow& row, int nColumn) const;

    void DropOldest();

    qint64 (*m_pfnFromPosition)(int nIcon); // from SLogImages
    int m_nMaxRows;
    bool m_bDropped = false;        // told since the last emptying
    std::deque<SRow> m_rows;        // row 0 first
    std::vector<SRow> m_vecPending; // oldest first
    QTimer m_timerFlush;
};
