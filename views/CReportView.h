#pragma once

#include "views/CReportModel.h"
#include "views/IListSource.h"

#include <QTableView>

#include <span>

class CColumnFitter;
class CSettingsStore;

// What the list views have in common: a read-only report list with single row selection, a
// fixed row height, a plain header of columns that can be resized down to nothing, the empty-
// list notice painted while there are no rows, and the list as export and printing read it.
class CReportView : public QTableView, public IListSource
{
    Q_OBJECT
public:
    ~CReportView() override;

    // Sets the column titles again from the current language and repaints.
    void ReloadTitles();
    // Loads the image list again, for example once the icons of a module are available.
    void SetIconProvider(const IconProvider& fnIcons);

    // What export and printing read: the list's title, column titles and rows as shown.
    QString ListTitle() const override;
    QStringList ColumnTitles() const override;
    QList<QStringList> RowTexts() const override;
    // Save As and Print are enabled only while this is true.
    bool HasRows() const override;
    // What keeps the columns fitted; null for a view that fits none.
    CColumnFitter* ColumnFitter() const { return m_pFitter; }

protected:
    // Where the views differ in their setup.
    struct SReportStyle
    {
        bool m_bScrollPerPixel = false;  // scrolls across by pixels rather than by columns
        bool m_bAlignHeaderLeft = true;  // headings without an alignment of their own
        bool m_bClickableHeader = false; // a click on a heading is reported
        int m_nTimeColumn = -1;          // the column of time stamps, if any (see ColumnSample)
    };

    // The list's title and its empty-list notice are string-table ids.
    CReportView(int nListTitleId, int nEmptyNoticeId, QWidget* pParent);

    // Shows the model, a child of the view, with its pictures and the built-in column widths.
    void SetUpReport(CReportModel* pModel, const IconProvider& fnIcons,
                     std::span<const int> arrWidths, const SReportStyle& style);
    // Keeps the column widths between runs under a settings section: the stored ones apply now
    // and every column is written back at destruction, so the store must outlive the view. The
    // columns that keep their built-in width widen once to fit what they show, but for the
    // last: a long line must not make it huge. Every column but the last is kept wide enough
    // for its heading and sample in the current font, unless the operator sized it.
    void KeepColumnWidths(CSettingsStore& settings, QString strSection);
    // Keeps these columns, whose widths are not stored, fitted to what they show.
    void FitColumns(const QList<int>& lstColumns);
    // The widest text a column shows besides its rows, empty for none (see CColumnFitter):
    // unless replaced, a time stamp in the current language's pattern for the time column.
    virtual QString ColumnSample(int nColumn) const;
    const QString& ColumnWidthsSection() const { return m_strSection; }

    void paintEvent(QPaintEvent* pEvent) override;

private:
    CReportModel* m_pReportModel = nullptr; // owned by the view as a child
    int m_nListTitleId;
    int m_nEmptyNoticeId;
    CSettingsStore* m_pSettings = nullptr; // set while the widths are kept
    QString m_strSection;
    CColumnFitter* m_pFitter = nullptr; // child of the view
    int m_nTimeColumn = -1;             // from SReportStyle
};
