#pragma once

#include <QList>
#include <QString>

class CSettingsStore;
class QHeaderView;
class QTableView;

// Column widths of a list view kept between runs under a settings section of the view's own:
// "Column Count" and one "Column <index>" value per column, by the column's logical index.

// Applies the stored widths; a missing count reads as 0 and a width of -1 keeps the column's
// current (built-in) width. Indexes past the header's columns are ignored.
// Returns the columns that kept their built-in width.
QList<int> LoadColumnWidths(QHeaderView& header, const CSettingsStore& settings,
                            const QString& strSection);

// The built-in widths were made for a narrower dialog font: once the first rows are shown,
// widens each of these columns (never narrows) to what its cells need, one time only.
void WidenToContentsOnce(QTableView& view, const QList<int>& lstColumns);

// Stores the header's column count and every column's width.
void SaveColumnWidths(const QHeaderView& header, CSettingsStore& settings,
                      const QString& strSection);
