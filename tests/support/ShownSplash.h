#pragma once

class CSplashWnd;

// The splash window on the screen now, or null.
CSplashWnd* ShownSplash();
