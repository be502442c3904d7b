#pragma once

#include <QApplication>

#include <memory>

class CMainFrame;
class CSettingsStore;
class CSingleInstance;

// The application object: one running instance per user, the settings store, and the main
// window. Ctrl+Tab and Ctrl+Shift+Tab step through the tabs holding the focused view.
class CServerApp : public QApplication
{
    Q_OBJECT
public:
    CServerApp(int& argc, char** argv);
    ~CServerApp() override;

    // The start-up sequence; false when the program is to exit at once.
    bool InitInstance();
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CSettingsStore& Settings() const { return *m_pSettings; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnActivateRequested();

    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};
