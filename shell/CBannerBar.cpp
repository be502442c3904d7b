/*
 * Paints a word-wrapped title beside an icon and ties the widget's height to its width. The size
 * hints and the resize handler go through heightForWidth, which measures the text in the rectangle
 * from TextRect; painting uses the same width, so the measured line breaks match the drawn ones.
 */
#include "shell/CBannerBar.h"

#include <QPainter>
#include <QResizeEvent>

CBannerBar::CBannerBar(QWidget* pParent) : QWidget(pParent)
{
    m_font = font();
    m_font.setPointSizeF(m_font.pointSizeF() * 2);
    m_font.setBold(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CBannerBar::SetText(const QString& strText)
{
    if (strText == m_strText)
        return;
    m_strText = strText;
    updateGeometry();
    update();
}

void CBannerBar::SetIcon(const QIcon& icon)
{
    m_icon = icon;
    update();
}

// At width 200 the text gets 200 - 16 - 32 - 4 = 148 pixels. The huge height leaves wrapping
// unbounded while measuring, and the width never falls below 1.
QRect CBannerBar::TextRect(int nWidth) const
{
    return QRect(kBorder * 2, kBorder, std::max(1, nWidth - 4 * kBorder - kIconSize - kBorder),
                 1 << 20);
}

int CBannerBar::heightForWidth(int nWidth) const
{
    const QFontMetrics metrics(m_font);
    const QRect rcText =
        metrics.boundingRect(TextRect(nWidth), Qt::AlignLeft | Qt::TextWordWrap, m_strText);
    // Even an empty or one-line title leaves room for the icon: at least 32 + 8 = 40 pixels.
    return std::max(rcText.height(), kIconSize) + 2 * kBorder;
}

QSize CBannerBar::sizeHint() const
{
    const int nWidth = std::max(width(), 200);
    return {nWidth, heightForWidth(nWidth)};
}

QSize CBannerBar::minimumSizeHint() const
{
    return {kIconSize + 4 * kBorder, heightForWidth(std::max(width(), 1))};
}

void CBannerBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // Setting the minimum height can itself cause a resize; reacting to width changes alone keeps
    // that from repeating the work.
    if (pEvent->oldSize().width() != pEvent->size().width()) {
        setMinimumHeight(heightForWidth(pEvent->size().width()));
        updateGeometry();
    }
}

void CBannerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::Light));
    const QRect rcText(kBorder * 2, kBorder,
                       std::max(1, width() - 4 * kBorder - kIconSize - kBorder),
                       height() - 2 * kBorder);
    // When the wrapped text is taller than the space available, it is cut to a single line ending
    // in an ellipsis instead of being clipped.
    const QString strShown =
        QFontMetrics(m_font).boundingRect(rcText, Qt::TextWordWrap, m_strText).height() >
                rcText.height()
            ? QFontMetrics(m_font).elidedText(m_strText, Qt::ElideRight, rcText.width())
            : m_strText;
    painter.drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, strShown);
    if (!m_icon.isNull()) {
        const QRect rcIcon(width() - kBorder - kIconSize, (height() - kIconSize) / 2, kIconSize,
                           kIconSize);
        m_icon.paint(&painter, rcIcon);
    }
}
