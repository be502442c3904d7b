#include "views/ColumnWidths.h"

#include "platform/CSettingsStore.h"

#include <QHeaderView>

#include <algorithm>

namespace {

const QString kCountName = QStringLiteral("Column Count");

QString WidthName(int nColumn)
{
    return QStringLiteral("Column %1").arg(nColumn);
}

} // namespace

void LoadColumnWidths(QHeaderView& header, const CSettingsStore& settings,
                      const QString& strSection)
{
    const int nStored = settings.GetProfileInt(strSection, kCountName, 0);
    const int nColumns = std::min(nStored, header.count());
    for (int c = 0; c < nColumns; ++c) {
        const int nWidth = settings.GetProfileInt(strSection, WidthName(c), -1);
        // The list takes a width as an unsigned 16-bit value: only the low 16 bits count.
        if (nWidth != -1)
            header.resizeSection(c, static_cast<quint16>(nWidth));
    }
}

void SaveColumnWidths(const QHeaderView& header, CSettingsStore& settings,
                      const QString& strSection)
{
    const int nColumns = header.count();
    settings.WriteProfileInt(strSection, kCountName, nColumns);
    for (int c = 0; c < nColumns; ++c)
        settings.WriteProfileInt(strSection, WidthName(c), header.sectionSize(c));
}
