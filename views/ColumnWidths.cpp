#include "views/ColumnWidths.h"

#include "platform/CSettingsStore.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <array>
#include <memory>

#include <algorithm>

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
        if (nWidth != -1)
            header.resizeSection(c, static_cast<quint16>(nWidth));
        else
            lstBuiltIn << c;
    }
    return lstBuiltIn;
}

void WidenToContentsOnce(QTableView& view, const QList<int>& lstColumns)
{
    QAbstractItemModel* pModel = view.model();
    if (lstColumns.isEmpty() || !pModel)
        return;
    // Rows arrive by insertion (the logs) or by a reset (views rebuilt whole).
    auto pConnections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    QPointer<QTableView> pView(&view);
    const auto fnWiden = [pView, pModel, pConnections, lstColumns] {
        if (pModel->rowCount() == 0)
            return;
        for (const QMetaObject::Connection& connection : *pConnections)
            QObject::disconnect(connection);
        // After the rows are laid out.
        QTimer::singleShot(0, pView, [pView, lstColumns] {
            auto* pItemView = static_cast<QAbstractItemView*>(pView.data());
            for (int c : lstColumns)
                pView->setColumnWidth(
                    c, std::max(pView->columnWidth(c), pItemView->sizeHintForColumn(c)));
        });
    };
    (*pConnections)[0] =
        QObject::connect(pModel, &QAbstractItemModel::rowsInserted, &view, fnWiden);
    (*pConnections)[1] = QObject::connect(pModel, &QAbstractItemModel::modelReset, &view, fnWiden);
}

void SaveColumnWidths(const QHeaderView& header, CSettingsStore& settings,
                      const QString& strSection)
{
    const int nColumns = header.count();
    settings.WriteProfileInt(strSection, kCountName, nColumns);
    for (int c = 0; c < nColumns; ++c)
        settings.WriteProfileInt(strSection, WidthName(c), header.sectionSize(c));
}
