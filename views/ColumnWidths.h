#pragma once

#include <QList>
#include <QString>

class CSettingsStore;
class QHeaderView;

// Column widths of a list view kept between runs under a settings section of the view's own:
// "Column Count" and one "Column <index>" value per column, by the column's logical index.

// Applies the stored widths; a missing count reads as 0 and a width of -1 keeps the column's
// current (built-in) width. Indexes past the header's columns are ignored.
// Returns the columns that kept their built-in width, stored as it or not stored at all.
QList<int> LoadColumnWidths(QHeaderView& header, const CSettingsStore& settings,
                            const QString& strSection);

// Stores the header's column count and every column's width.
void SaveColumnWidths(const QHeaderView& header, CSettingsStore& settings,
                      const QString& strSection);
