#pragma once
#include <QList>
#include <QString>
#include <QStringList>
// What export and printing read from a list view: its title, column titles and rows as shown.
class IListSource
{
public:
    virtual ~IListSource() = default;
    virtual QString ListTitle() const = 0;
    virtual QStringList ColumnTitles() const = 0;
    virtual QList<QStringList> RowTexts() const = 0;
    virtual bool HasRows() const = 0;
};
