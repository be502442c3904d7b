#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QTableView;

// Keeps a list view's columns wide enough for what they show in the view's font: the heading,
// the widest text a column can hold (a time stamp, a session time) and, once the first rows are
// shown, those rows. Columns only ever widen. A column the operator resized stays as resized,
// and so does one whose stored width was neither the built-in nor the fitted one.
class CColumnFitter : public QObject
{
    Q_OBJECT
public:
    // The widest text a column shows besides its rows; empty when only the heading counts.
    // Its digits are measured as this font's widest digit.
    using SampleText = std::function<QString(int nColumn)>;

    // lstColumns are the columns to fit; of those, lstProgramWidths hold a width the program
    // chose (built-in or stored as built-in), the others count as the operator's when their
    // width differs from the fitted one. Fits at once and again on a font or style change.
    CColumnFitter(QTableView& view, const QList<int>& lstColumns,
                  const QList<int>& lstProgramWidths, SampleText fnSample);

    // The width a column needs for its heading and sample in the current font.
    int NeededWidth(int nColumn) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Fits the headings and samples again.
    void Fit();
    void Widen(int nColumn, int nWidth);
    void FitRowsOnce();

    QTableView& m_view;
    QList<int> m_lstColumns;
    SampleText m_fnSample;
    QSet<int> m_setOperator;
    bool m_bResizing = false;
    bool m_bRowsFitted = false;
};
