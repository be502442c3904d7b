/*
 * Draws the notice in the viewport's own palette and font.
 */
#include "views/EmptyNotice.h"

#include <QPainter>
#include <QWidget>

void EmptyNotice::Paint(QWidget& viewport, const QString& strText)
{
    QPainter painter(&viewport);
    const QRect rect = viewport.rect();
    const QPalette& palette = viewport.palette();
    // Must precede the text, which it would otherwise cover.
    painter.fillRect(rect, palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Text));
    painter.setFont(viewport.font());
    // Without Qt::TextShowMnemonic, an ampersand stays literal.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, strText);
}
