#include "platform/gui/CIconLoader.h"

#include "platform/CResourceModule.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon CIconLoader::Load(int nIconId)
{
    return Load(CResourceModule::Current(), nIconId);
}

QIcon CIconLoader::Load(const CResourceModule& module, int nIconId)
{
    return FromSvg(module.Data(QStringLiteral("icons/%1.svg").arg(nIconId)));
}

QIcon CIconLoader::FromSvg(const QByteArray& svg, const QList<int>& lstSizes)
{
    if (svg.isEmpty())
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (int nSize : lstSizes) {
        // Each size drawn from the vector data, not scaled from another pixmap, stays sharp.
        for (int nPixels : {nSize, nSize * 2}) {
            QImage image(nPixels, nPixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, nPixels, nPixels));
            painter.end();
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}
