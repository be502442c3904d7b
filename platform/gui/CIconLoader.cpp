/*
 * Renders icons from SVG drawings into pixmaps and can add a checked state to a finished icon. The
 * public loaders fetch or receive SVG bytes and leave the drawing to AddRendered, whose result
 * tells them whether to fall back to another drawing. WithCheckMark works on any icon's existing
 * pixmaps and needs no SVG. No state is kept between calls.
 */
#include "platform/gui/CIconLoader.h"

#include "platform/CResourceModule.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// From this size up a module's large drawing, where it has one, replaces the small one.
constexpr int kLargeFrom = 32;

} // namespace

QIcon CIconLoader::Load(int nIconId)
{
    return Load(CResourceModule::Current(), nIconId);
}

QIcon CIconLoader::Load(const CResourceModule& module, int nIconId)
{
    const QByteArray small = module.Data(QStringLiteral("icons/%1.svg").arg(nIconId));
    const QByteArray large = module.Data(QStringLiteral("icons/%1-large.svg").arg(nIconId));
    QIcon icon;
    // Without a usable large drawing the small one serves every size, giving 16, 32 and 64 px.
    if (large.isEmpty() || !AddRendered(icon, large, {kLargeFrom, 2 * kLargeFrom}))
        return FromSvg(small);
    // The large drawing has already filled 32 and 64 px, so the small one adds only 16 px.
    if (!AddRendered(icon, small, {16}))
        AddRendered(icon, large, {16});
    return icon;
}

QIcon CIconLoader::FromSvg(const QByteArray& svg, const QList<int>& lstSizes)
{
    QList<int> lstPixels;
    for (int nSize : lstSizes) {
        for (int nPixels : {nSize, 2 * nSize}) {
            // Doubling makes sizes overlap: {16, 32} yields 16, 32, 32, 64, and the second 32 is
            // skipped.
            if (!lstPixels.contains(nPixels))
                lstPixels.append(nPixels);
        }
    }
    QIcon icon;
    if (!AddRendered(icon, svg, lstPixels))
        return {};
    return icon;
}

// Both failure checks come before the icon is touched, so after false a caller can try another
// drawing on the same icon.
bool CIconLoader::AddRendered(QIcon& icon, const QByteArray& svg, const QList<int>& lstPixels)
{
    if (svg.isEmpty())
        return false;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    // Each size drawn from the vector data, not scaled from another pixmap, stays sharp.
    for (int nPixels : lstPixels) {
        QImage image(nPixels, nPixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, nPixels, nPixels));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return true;
}

QIcon CIconLoader::WithCheckMark(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    QIcon checked;
    for (const QSize& size : icon.availableSizes()) {
        const QPixmap plain = icon.pixmap(size);
        checked.addPixmap(plain, QIcon::Normal, QIcon::Off);
        QPixmap marked = plain;
        QPainter painter(&marked);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tick is laid out on a 16-unit grid and scaled by width. At 32 px d is 2, so it runs
        // from (15, 23) through (20, 28) to (30, 15).
        const qreal d = size.width() / 16.0;
        QPainterPath tick;
        tick.moveTo(7.5 * d, 11.5 * d);
        tick.lineTo(10 * d, 14 * d);
        tick.lineTo(15 * d, 7.5 * d);
        // A light outline first, so the mark stands out on any picture.
        painter.strokePath(tick,
                           QPen(Qt::white, 4.5 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.strokePath(tick, QPen(QColor(0x00, 0x60, 0x00), 2.2 * d, Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
        painter.end();
        checked.addPixmap(marked, QIcon::Normal, QIcon::On);
        // Active is the highlighted item; with its own pixmap it keeps the mark under the pointer.
        checked.addPixmap(marked, QIcon::Active, QIcon::On);
    }
    return checked;
}
