#include "views/ColumnWidths.h"

#include "platform/CSettingsStore.h"

#include <QHeaderView>

namespace {

const QString kCountName = QStringLiteral("Column Count");

QString WidthName(int nColumn)
{
    return QStringLiteral("Column %1").arg(nColumn);
}

} // namespace

QList<int> LoadColumnWidths(QHeaderView& header, const CSettingsStore& settings,
                            const QString& strSection)
{
    const int nStored = settings.GetProfileInt(strSection, kCountName, 0);
    QList<int> lstBuiltIn;
    for (int c = 0; c < header.count(); ++c) {
        const int nWidth = c < nStored ? settings.GetProfileInt(strSection, WidthName(c), -1) : -1;
        // The list takes a width as an unsigned 16-bit value: only the low 16 bits count.
        // The built-in width stored back (a session that never fitted it) counts as built-in.
        if (nWidth != -1 && static_cast<quint16>(nWidth) != header.sectionSize(c))
            header.resizeSection(c, static_cast<quint16>(nWidth));
        else
            lstBuiltIn << c;
    }
    return lstBuiltIn;
}

void SaveColumnWidths(const QHeaderView& header, CSettingsStore& settings,
                      const QString& strSection)
{
    const int nColumns = header.count();
    settings.WriteProfileInt(strSection, kCountName, nColumns);
    for (int c = 0; c < nColumns; ++c)
        settings.WriteProfileInt(strSection, WidthName(c), header.sectionSize(c));
}
