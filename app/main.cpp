#include "headless/CCommandLine.h"
#include "headless/CStopSignals.h"
#include "headless/HeadlessMain.h"
#include "shell/CMainFrame.h"
#include "shell/CServerApp.h"
#include "shell/CServerControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdio>

namespace {

// Whether the window can open: a display that answers. Empty when it can, else why not.
QString DisplayProblem()
{
    const QString strPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!strPlatform.isEmpty() && !strPlatform.startsWith(QLatin1String("xcb")))
        return {}; // Qt was told which platform to use (offscreen, wayland, ...)
    if (strPlatform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        QString strSocket = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (!QFileInfo(strSocket).isAbsolute())
            strSocket = qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + strSocket;
        if (QFileInfo::exists(strSocket))
            return {};
    }
    const QString strDisplay = qEnvironmentVariable("DISPLAY");
    if (strDisplay.isEmpty())
        return QStringLiteral("no display");
    // A DISPLAY left over from a closed session would make Qt abort.
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    const bool bReachable = xcb_connection_has_error(pConnection) == 0;
    xcb_disconnect(pConnection);
    return bReachable ? QString()
                      : QStringLiteral("cannot connect to the X display \"%1\"").arg(strDisplay);
}

// A stop signal closes the window as the operator would, but without the stop question:
// every client gets its closing message, the settings are saved, the exit code is 0.
void CloseWindowForSignal()
{
    // The frames are picked out first: closing one deletes other top-level widgets (an open
    // menu, say), which a walk over the list would then touch.
    QList<QPointer<CMainFrame>> lstFrames;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pFrame = qobject_cast<CMainFrame*>(pWidget))
            lstFrames << pFrame;
    }
    for (const QPointer<CMainFrame>& pFrame : lstFrames) {
        if (!pFrame)
            continue;
        pFrame->m_fnConfirmStop = [](int) { return true; };
        // The service's thread ends once the closing messages have left.
        if (pFrame->close())
            pFrame->Server().Shutdown();
    }
    QCoreApplication::exit(CCommandLine::ExitOk);
}

int RunWindow(int argc, char** argv)
{
    CServerApp app(argc, argv);
    // Caught from before the instance check, so that no signal kills the window once the run
    // lock is held, but handled only once the window exists and the event loop runs.
    CStopSignals stopSignals;
    stopSignals.SetEnabled(false);
    QObject::connect(&stopSignals, &CStopSignals::raised, &app, &CloseWindowForSignal);
    if (!app.InitInstance())
        return CCommandLine::ExitOk;
    stopSignals.SetEnabled(true);
    return CServerApp::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("velinto-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELINTO_VERSION));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CCommandLine cmdLine;
    if (!cmdLine.Parse(args)) {
        std::fputs(qUtf8Printable(CCommandLine::UsageError(cmdLine.ErrorText())), stderr);
        return CCommandLine::ExitBadArguments;
    }
    if (cmdLine.WantsHelp() || cmdLine.WantsVersion()) {
        QCoreApplication app(argc, argv);
        const QString strText = cmdLine.WantsHelp()
                                    ? cmdLine.HelpText()
                                    : QStringLiteral("velinto-server %1\n").arg(VELINTO_VERSION);
        std::fputs(qUtf8Printable(strText), stdout);
        return CCommandLine::ExitOk;
    }
    if (cmdLine.IsHeadless())
        return Headless::Run(argc, argv, cmdLine);
    const QString strProblem = DisplayProblem();
    if (!strProblem.isEmpty()) {
        std::fprintf(stderr, "velinto-server: %s; running without a window (--headless).\n",
                     qUtf8Printable(strProblem));
        return Headless::Run(argc, argv, cmdLine);
    }
    for (const QString& strOption : cmdLine.IgnoredByWindow()) {
        std::fprintf(stderr,
                     "velinto-server: %s is ignored by the window, which uses its saved "
                     "settings (it applies with --headless).\n",
                     qUtf8Printable(strOption));
    }
    return RunWindow(argc, argv);
}
