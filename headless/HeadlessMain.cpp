/*
 * Starts the headless server: it merges the saved settings with the command line, checks the
 * values and hands them to a CConsoleRunner. A bad value ends the run with the bad-arguments exit
 * code before anything listens. Once the runner has started, the event loop runs until a stop
 * signal, and its exit code becomes the program's.
 */
#include "headless/HeadlessMain.h"

#include "headless/CCommandLine.h"
#include "headless/CConsoleRunner.h"
#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/LanguageModules.h"
#include "platform/ResourceIds.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Bounds both the command-line value and the saved one.
constexpr int kMaxClientsLimit = 100000;

// The module of the saved language; null for English or when the French module is missing
// or damaged, which the window's message (32856) says on standard error.
std::unique_ptr<CResourceModule> LoadSavedLanguage(const CSettingsStore& settings)
{
    // Only the value 0 loads the French module.
    if (settings.GetInt(Setting::Language) != 0)
        return nullptr;
    std::unique_ptr<CResourceModule> pFrench = LanguageModules::LoadFrench();
    if (!pFrench) {
        const QString strMissing = LoadString(IDS_FRENCH_MISSING).replace(u'\n', u' ');
        std::fprintf(stderr, "%s\n", qUtf8Printable(strMissing));
    }
    return pFrench;
}

// Gives -1 for "none" in either case. "0", "100001" and "abc" return false, but nMax has been
// overwritten by then, so it may be used only after true.
bool ParseMaxClients(const QString& strValue, int& nMax)
{
    if (strValue.compare(u"none", Qt::CaseInsensitive) == 0) {
        nMax = -1;
        return true;
    }
    bool ok = false;
    nMax = strValue.toInt(&ok);
    return ok && nMax >= 1 && nMax <= kMaxClientsLimit;
}

} // namespace

int Headless::Run(int argc, char** argv, const CCommandLine& cmdLine)
{
    // Qt's plain Unix event loop sends posted events before it polls again, so output queued
    // while reading leaves before the next poll; under the GLib loop it would wait one turn.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velinto-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELINTO_VERSION));

    CSettingsStore settings;
    // Declared before the runner and so destroyed after it. SetCurrent gets a bare pointer, so the
    // module has to stay alive while texts are still being loaded.
    const std::unique_ptr<CResourceModule> pLanguage = LoadSavedLanguage(settings);
    if (pLanguage)
        CResourceModule::SetCurrent(pLanguage.get());

    int nPort = settings.GetInt(Setting::PortNumber);
    if (cmdLine.HasPort()) {
        bool ok = false;
        nPort = cmdLine.Port().toInt(&ok);
        if (!ok)
            nPort = 0; // rejected below with the range message
    }
    // -1 means no limit, as in CConsoleRunner::SStart.
    int nMaxClients = -1;
    if (cmdLine.HasMaxClients()) {
        if (!ParseMaxClients(cmdLine.MaxClients(), nMaxClients)) {
            const QString strError =
                QStringLiteral("--max-clients takes a number from 1 to %1, or 'none'.")
                    .arg(kMaxClientsLimit);
            std::fputs(qUtf8Printable(CCommandLine::UsageError(strError)), stderr);
            return CConsoleRunner::ExitBadArguments;
        }
    } else if (settings.GetInt(Setting::UnlimitedClients) != 0) {
        // A saved value out of range is pulled to the nearest bound (0 becomes 1), whereas one
        // from the command line is refused.
        nMaxClients = std::clamp(settings.GetInt(Setting::MaxClients), 1, kMaxClientsLimit);
    }

    CConsoleRunner::SStart start;
    start.m_limits = CChatService::MakeLimits(settings);
    start.m_nMaxClients = nMaxClients;
    start.m_strSettingsFile = settings.FileName();
    // Addresses from the command line replace those of the settings.
    const bool bListenFromArguments = !cmdLine.ListenAddresses().isEmpty();
    // Receives the address that could not be read, for the message below.
    QString strBad;
    if (!CChatService::ParseAddresses(bListenFromArguments
                                          ? cmdLine.ListenAddresses()
                                          : settings.GetList(Setting::ListenAddress),
                                      start.m_lstListen, strBad)) {
        // The two sources get different messages: a command-line mistake points to --help, a bad
        // setting names the settings file to edit.
        const QString strError =
            bListenFromArguments
                ? QStringLiteral("--listen takes an IPv4 or IPv6 address, not '%1'.").arg(strBad)
                : QStringLiteral("the setting ListenAddress in %1 holds '%2', which is not an "
                                 "IPv4 or IPv6 address.")
                      .arg(settings.FileName(), strBad);
        std::fputs(qUtf8Printable(bListenFromArguments
                                      ? CCommandLine::UsageError(strError)
                                      : QStringLiteral("velinto-server: %1\n").arg(strError)),
                   stderr);
        return CConsoleRunner::ExitBadArguments;
    }

    CConsoleRunner runner;
    // Installed before Start, so that a signal during startup does not kill the process but waits
    // until the event loop reads it.
    runner.InstallSignalHandlers();
    int nExit = CConsoleRunner::ExitOk;
    start.m_nPort = nPort;
    // Start has already printed the reason and set nExit, so there is nothing to run.
    if (!runner.Start(start, nExit))
        return nExit;
    // Returns the code OnSignal passes to exit; the runner's destructor then calls Stop once more.
    return QCoreApplication::exec();
}
