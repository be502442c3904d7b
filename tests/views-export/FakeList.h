/*
 * Supplies a list source with fixed texts and a table view filled from the same texts, so that
 * export and printing can be tested without a real view. CFakeList hands back what its constructor
 * was given. CFakeListView copies the texts into its own model once, so a later change to the list
 * does not reach the view.
 */
#pragma once

#include "views/IListSource.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <utility>

// A list with fixed texts: what a view hands to export and printing.
class CFakeList : public IListSource
{
public:
    CFakeList(QString strTitle, QStringList lstColumns, QList<QStringList> lstRows = {})
        : m_strTitle(std::move(strTitle)), m_lstColumns(std::move(lstColumns)),
          m_lstRows(std::move(lstRows))
    {
    }

    QString ListTitle() const override { return m_strTitle; }
    QStringList ColumnTitles() const override { return m_lstColumns; }
    QList<QStringList> RowTexts() const override { return m_lstRows; }
    bool HasRows() const override { return !m_lstRows.isEmpty(); }

    QString m_strTitle;
    QStringList m_lstColumns;
    QList<QStringList> m_lstRows;
};

// A report list on the screen that shows the same texts as its fake source.
class CFakeListView : public QTableView
{
public:
    CFakeListView(const CFakeList& list, const QList<int>& arrWidths)
    {
        m_model.setColumnCount(static_cast<int>(list.m_lstColumns.size()));
        m_model.setHorizontalHeaderLabels(list.m_lstColumns);
        for (const QStringList& lstRow : list.m_lstRows) {
            QList<QStandardItem*> lstItems;
            for (const QString& strCell : lstRow)
                lstItems << new QStandardItem(strCell);
            // The model takes ownership of the items.
            m_model.appendRow(lstItems);
        }
        // The header has sections only once a model with columns is set, so the widths must be
        // applied after this. Columns beyond the end of arrWidths keep the default width.
        setModel(&m_model);
        verticalHeader()->hide();
        // The printing tests count on this row height of 20.
        verticalHeader()->setDefaultSectionSize(20);
        for (int c = 0; c < arrWidths.size(); ++c)
            horizontalHeader()->resizeSection(c, arrWidths[c]);
    }

    QStandardItemModel m_model;
};
