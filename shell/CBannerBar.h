#pragma once

#include <QIcon>
#include <QWidget>

// The title banner across the top of the main window: the title in a large font on the
// workspace colour, word-wrapped, with the program icon at the right. It grows in height
// when the window is made narrow.
class CBannerBar : public QWidget
{
    Q_OBJECT
public:
    explicit CBannerBar(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    void SetIcon(const QIcon& icon);
    QString Text() const { return m_strText; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int nWidth) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QRect TextRect(int nWidth) const;

    static constexpr int kBorder = 4;
    static constexpr int kIconSize = 32;
    QString m_strText = QStringLiteral("default");
    QIcon m_icon;
    QFont m_font;
};
