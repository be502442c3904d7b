#pragma once

#include "views/CLogModel.h"
#include "views/IListSource.h"

#include <QTableView>

class CSettingsStore;

// A communication log on screen: a read-only report list (time, source, text) with its newest
// line on top, single selection, the empty-list notice, and column widths kept between runs
// under the view's settings section. The two logs differ only in their images and section.
class CLogView : public QTableView, public IListSource
{
    Q_OBJECT
public:
    static constexpr int kBuiltInWidths[CLogModel::ColumnCount] = {130, 100, 335};

    // The settings store must outlive the view: the column widths are written to it at
    // destruction.
    CLogView(CSettingsStore& settings, QString strSection, SLogImages images,
             const IconProvider& fnIcons, int nTitleId, QWidget* pParent = nullptr);
    ~CLogView() override;

    void AddEntry(const LogEntry& entry);
    void DeleteAllItems();
    // Save As and Print are enabled only while this is true.
    bool HasRows() const override;
    // What export and printing read: the log's tab title, column titles and rows as shown.
    QString ListTitle() const override;
    QStringList ColumnTitles() const override;
    QList<QStringList> RowTexts() const override;
    // Sets the column titles again from the current language and repaints.
    void ReloadTitles();
    // Loads the image list again, for example once the icons of a module are available.
    void SetIconProvider(const IconProvider& fnIcons);

    const QString& SettingsSection() const { return m_strSection; }
    CLogModel& Model() { return *m_pModel; }
    const CLogModel& Model() const { return *m_pModel; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CSettingsStore* m_pSettings;
    QString m_strSection;
    int m_nTitleId;
    CLogModel* m_pModel; // owned as a child
};
