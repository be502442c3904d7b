#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <span>
#include <vector>

// Gives the picture of an icon resource id; a null icon shows nothing.
using IconProvider = std::function<QIcon(int nIconId)>;

// What the report lists' models have in common: one column per string-table title, the
// header showing those titles, and an image list of icon resource ids whose pictures an icon
// provider loads. The rows are the derived model's own.
class CReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The icon resource id a cell shows; no value when the cell has no image.
    static constexpr int ImageIdRole = Qt::UserRole + 1;

    // Loads the image list's pictures (an empty provider leaves every cell without a picture).
    void SetIconProvider(const IconProvider& fnIcons);
    // A column's title in the current language; empty outside the columns.
    QString Title(int nColumn) const;
    // Loads the column titles again from the current language.
    void ReloadTitles();

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;
    // Enabled, selectable rows without children.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    CReportModel(std::span<const int> arrTitleIds, std::span<const int> arrImageIds,
                 QObject* pParent);

    // How a column's cells and its heading are aligned: left by default.
    virtual Qt::Alignment ColumnAlignment(int nColumn) const;

    int ImageCount() const { return static_cast<int>(m_vecImageIds.size()); }
    // The icon resource id at an image-list position (which must lie inside the list).
    int ImageId(int nPosition) const { return m_vecImageIds[nPosition]; }
    // The picture at an image-list position; no value outside the list or while it has none.
    QVariant Image(int nPosition) const;
    // What a cell shows besides its text, for the roles of alignment, picture and icon resource
    // id: its column's alignment and the image at its image-list position (-1 for none).
    QVariant CellLook(int nColumn, int nPosition, int nRole) const;

private:
    std::vector<int> m_vecTitleIds;
    std::vector<QString> m_vecTitles; // by column
    std::vector<int> m_vecImageIds;   // icon resource id at each image-list position
    std::vector<QIcon> m_vecImages;   // by image-list position
};
