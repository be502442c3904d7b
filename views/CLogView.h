#pragma once

#include "views/CLogModel.h"
#include "views/CReportView.h"

class CSettingsStore;

// A communication log on screen: a read-only report list (time, source, text) with its newest
// line on top, single selection, the empty-list notice, and column widths kept between runs
// under the view's settings section. The two logs differ only in their images and section.
class CLogView : public CReportView
{
    Q_OBJECT
public:
    static constexpr int kBuiltInWidths[CLogModel::ColumnCount] = {130, 100, 335};

    // The settings store must outlive the view: the column widths are written to it at
    // destruction.
    CLogView(CSettingsStore& settings, QString strSection, SLogImages images,
             const IconProvider& fnIcons, int nTitleId, QWidget* pParent = nullptr);

    void AddEntry(const SLogEntry& entry);
    void DeleteAllItems();
    // Entries still waiting to be inserted count as rows too.
    bool HasRows() const override;
    QList<QStringList> RowTexts() const override;

    const QString& SettingsSection() const { return ColumnWidthsSection(); }
    CLogModel& Model() { return *m_pModel; }
    const CLogModel& Model() const { return *m_pModel; }

private:
    CLogModel* m_pModel; // owned as a child
};
