/*
 * Shows one splash at a time, tracked by g_pSplash. DisplaySplash has Create load the picture,
 * shape the window and start the timer, and then sets g_pSplash; the event filter installed by the
 * constructor stays idle until that point. Closing clears g_pSplash at once, while
 * WA_DeleteOnClose deletes the object later, so a new splash need not wait for the deletion.
 */
#include "shell/CSplashWnd.h"

#include "platform/ResourceIds.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSvgRenderer>

namespace {

constexpr QSize kPictureSize(285, 287);
QPointer<CSplashWnd> g_pSplash;

} // namespace

CSplashWnd::CSplashWnd(QWidget* pParent)
    : QWidget(pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    qApp->installEventFilter(this);
}

bool CSplashWnd::Create(int nMilliseconds)
{
    QSvgRenderer renderer(QStringLiteral(":/program/splash/%1.svg").arg(IDB_SPLASH));
    if (!renderer.isValid())
        return false;
    const qreal dpr = qApp->devicePixelRatio();
    // The pixmap is sized in device pixels, 570 x 574 at a ratio of 2, and is told the ratio after
    // painting; set earlier, it would scale the drawing a second time.
    m_picture = QPixmap(kPictureSize * dpr);
    // The picture is opaque; what the outline leaves out is never shown.
    m_picture.fill(QColor(0x1e, 0x2b, 0x3c));
    QPainter painter(&m_picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(kPictureSize * dpr)));
    painter.end();
    m_picture.setDevicePixelRatio(dpr);

    setFixedSize(kPictureSize);
    QFile outline(QStringLiteral(":/program/splash/%1.txt").arg(IDR_SPLASH_OUTLINE));
    if (outline.open(QIODevice::ReadOnly)) {
        const QRegion region = ParseOutline(outline.readAll());
        // Without a usable outline the window stays a full rectangle.
        if (!region.isEmpty())
            setMask(region);
    }
    // Relies on the size fixed above: on a 1920 x 1080 area at the origin, (959, 539) - (142, 143)
    // puts the corner at (817, 396).
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->availableGeometry().center() - rect().center());
    m_timer.start(nMilliseconds);
    return true;
}

QRegion CSplashWnd::ParseOutline(const QByteArray& data)
{
    QRegion region;
    for (const QByteArray& line : data.split('\n')) {
        // simplified() folds runs of blanks and drops a trailing carriage return. A line such as
        // "10 20 30 40" adds one rectangle; lines with another field count, a non-number or a size
        // below 1 are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 4)
            continue;
        int n[4] = {};
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            n[i] = fields[i].toInt(&ok);
        if (ok && n[2] > 0 && n[3] > 0)
            region += QRect(n[0], n[1], n[2], n[3]);
    }
    return region;
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void CSplashWnd::mousePressEvent(QMouseEvent*)
{
    close();
}

bool CSplashWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Limited to widgets, since Qt also passes a key to the window object first. A splash already
    // closed but not yet deleted ignores events.
    if (g_pSplash != this || !pWatched->isWidgetType())
        return QObject::eventFilter(pWatched, pEvent);
    switch (pEvent->type()) {
    // Accepting the override makes Qt deliver the key as a KeyPress, which the next case consumes.
    case QEvent::ShortcutOverride:
        pEvent->accept(); // a shortcut key closes the splash rather than run its command
        return true;
    case QEvent::KeyPress:
        close();
        return true;
    default:
        return QObject::eventFilter(pWatched, pEvent);
    }
}

void CSplashWnd::closeEvent(QCloseEvent* pEvent)
{
    // Closed by its timer, a click or a key: no longer shown, even before it is deleted.
    if (g_pSplash == this)
        g_pSplash.clear();
    QWidget::closeEvent(pEvent);
}

bool CSplashWnd::DisplaySplash(int nMilliseconds)
{
    if (g_pSplash)
        return false;
    auto* pSplash = new CSplashWnd;
    if (!pSplash->Create(nMilliseconds)) {
        delete pSplash;
        return false;
    }
    g_pSplash = pSplash;
    pSplash->show();
    pSplash->raise();
    pSplash->activateWindow();
    return true;
}

bool CSplashWnd::CloseSplash()
{
    if (!g_pSplash)
        return false;
    g_pSplash->close();
    g_pSplash.clear();
    return true;
}

bool CSplashWnd::IsSplashShown()
{
    return !g_pSplash.isNull();
}

void CSplashWnd::RaiseSplash()
{
    if (g_pSplash)
        g_pSplash->raise();
}
