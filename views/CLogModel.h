#pragma once

#include "service/IServiceRoutes.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// Gives the picture of an icon resource id; a null icon shows nothing.
using IconProvider = std::function<QIcon(int nIconId)>;

// A log's image list and how an entry's icon index picks the image of its From cell.
struct SLogImages
{
    std::vector<int> m_arrIconIds; // icon resource id at each image-list position
    // Image-list position for an entry's icon index; a position outside the list shows no image.
    qint64 (*m_pfnFromPosition)(int nIcon) = nullptr;
};

// The rows of a communication log, newest first. AddEntry only queues the entry; everything
// queued is inserted on the next event-loop turn with one insertion at the top, so a flood of
// lines costs one view update per turn rather than one per line.
class CLogModel : public QAbstractTableModel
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
    // The icon resource id a cell shows; no value when the cell has no image.
    static constexpr int ImageIdRole = Qt::UserRole + 1;
    // Image-list positions of the Time and Message cells of every row.
    static constexpr int kClockPosition = 0;
    static constexpr int kEnvelopePosition = 1;

    explicit CLogModel(SLogImages images, QObject* pParent = nullptr);

    // Loads the image list's pictures (an empty provider leaves every cell without a picture).
    void SetIconProvider(const IconProvider& fnIcons);

    void AddEntry(const LogEntry& entry);
    // Inserts the queued entries now (before reading all rows, as export and printing do).
    void Flush();
    void DeleteAllItems();
    // True when there are rows or entries waiting to be inserted.
    bool HasEntries() const { return !m_rows.empty() || !m_arrPending.empty(); }
    // The entry shown in a row, with its Windows-1252 texts.
    LogEntry Entry(int nRow) const;
    void ReloadTitles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // One row in a single allocation: time, name and text back to back.
    struct SRow
    {
        QByteArray m_bytes;
        qsizetype m_nNameAt = 0;
        qsizetype m_nTextAt = 0;
        int m_nIcon = -1;
    };
    static SRow MakeRow(const LogEntry& entry);
    static QByteArrayView Field(const SRow& row, int nColumn);
    // The cell's image-list position, or -1 when it shows no image.
    int ImagePosition(const SRow& row, int nColumn) const;

    SLogImages m_images;
    std::vector<QIcon> m_arrIcons;  // by image-list position
    std::deque<SRow> m_rows;        // row 0 first
    std::vector<SRow> m_arrPending; // oldest first
    QTimer m_timerFlush;
    QString m_arrTitles[ColumnCount];
};
