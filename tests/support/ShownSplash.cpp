/*
 * Searches the application's top-level widgets for a splash window that is visible; a hidden one
 * is passed over.
 */
#include "tests/support/ShownSplash.h"

#include "shell/CSplashWnd.h"

#include <QApplication>

CSplashWnd* ShownSplash()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pSplash = qobject_cast<CSplashWnd*>(pWidget); pSplash && pSplash->isVisible())
            return pSplash;
    }
    return nullptr;
}
