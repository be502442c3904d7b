#pragma once

#include <QPixmap>
#include <QRegion>
#include <QTimer>
#include <QWidget>

// The shaped splash picture: centred, above all windows, without a task-bar button, closed
// by its timer, a click or a key. A window manager may never give a splash the keyboard, so
// a key pressed in any window of the program closes it too (and goes no further). Picture and
// outline are the program's own, in every language.
class CSplashWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStartupMs = 3000;
    static constexpr int kAboutMs = 5000;

    // Shows the splash for the given time; does nothing and returns false while it is shown.
    static bool DisplaySplash(int nMilliseconds);
    // Closes the splash; false when it was not shown.
    static bool CloseSplash();
    static bool IsSplashShown();
    // Puts a shown splash back above the other windows (after the main window appears).
    static void RaiseSplash();

    // Loads the picture and its outline; false when the picture cannot be loaded.
    bool Create(int nMilliseconds);
    // The outline as a region: one "x y width height" rectangle per line.
    static QRegion ParseOutline(const QByteArray& data);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CSplashWnd(QWidget* pParent = nullptr);

    QPixmap m_picture;
    QTimer m_timer;
};
