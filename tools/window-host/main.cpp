// velinto-window-host: the operator window with its server started on a given port, for
// measuring window mode with the same load tools as the headless server. Settings go to a
// file of their own, so the operator's settings stay untouched.
//
//     velinto-window-host --port N [--settings FILE] [--probe]
//
// --probe asks the window to repaint every 50 ms and prints, at the end, how long the
// requests waited for their paint.
//
// Runs until SIGINT or SIGTERM; the platform is Qt's usual choice (QT_QPA_PLATFORM=offscreen
// works without a display).

#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"
#include "platform/gui/CCommandSet.h"
#include "shell/CMainFrame.h"
#include "tools/window-host/CRepaintProbe.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("Port to start on."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Settings file to use."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("probe"),
         QStringLiteral("Measure how soon the window repaints (printed at the end).")});
    parser.process(app);
    bool ok = false;
    const int nPort = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "velinto-window-host: --port N is required\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString strFile = parser.isSet(QStringLiteral("settings"))
                                ? parser.value(QStringLiteral("settings"))
                                : dir.filePath(QStringLiteral("settings.ini"));
    CSettingsStore settings(strFile);
    settings.WriteInt(Setting::PortNumber, nPort);
    settings.WriteInt(Setting::UnlimitedClients, 0);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0)
        return 1;
    QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app,
                     [] { QApplication::quit(); });
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int nExit = 0;
    {
        CMainFrame frame(settings);
        frame.m_fnConfirmStop = [](int) { return true; };
        frame.m_fnShowError = [](const QString& strText) {
            std::fprintf(stderr, "velinto-window-host: %s\n", qUtf8Printable(strText));
        };
        frame.show();
        frame.Commands().Action(ID_START_SERVER)->trigger();
        if (!frame.IsRunning()) {
            std::fprintf(stderr, "velinto-window-host: the server did not start on port %d\n",
                         nPort);
            return 1;
        }
        std::fprintf(stdout, "listening on port %d\n", nPort);
        std::fflush(stdout);
        std::unique_ptr<CRepaintProbe> pProbe;
        if (parser.isSet(QStringLiteral("probe")))
            pProbe = std::make_unique<CRepaintProbe>(&frame);
        nExit = QApplication::exec();
        if (pProbe)
            pProbe->Report();
    }
    return nExit;
}
