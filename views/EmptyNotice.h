#pragma once

#include <QString>

class QWidget;

// Paints a list's empty-list notice over the whole viewport (the area below the column header):
// the background in the list's base colour and the text centred on one line, unclipped, with
// "&" shown as it is.
namespace EmptyNotice {

void Paint(QWidget& viewport, const QString& strText);

} // namespace EmptyNotice
