/*
 * Turns the command line into one SLoadOptions value, or into nothing when an option is unknown or
 * out of range. Each numeric option is declared with its default as text, so given and default
 * values pass through the same conversion and range check. The load worker builds on some of these
 * limits, so the two must change together.
 */
#include "tools/velinto-load/LoadOptions.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

QCommandLineOption Option(const char* pszName, const char* pszHelp, const char* pszValue,
                          const char* pszDefault)
{
    return {QString::fromLatin1(pszName), QString::fromLatin1(pszHelp),
            QString::fromLatin1(pszValue), QString::fromLatin1(pszDefault)};
}

} // namespace

std::optional<SLoadOptions> ParseLoadOptions(const QStringList& lstArgs)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fan-out load for a Velinto server on this machine (127.0.0.1 only). N connections read "
        "the greeting; the first S of them sign in and send chat payloads for the given time "
        "with at most W in flight each; every other connection must receive every payload. "
        "Prints one JSON line; exits 0 when nothing was lost and no error occurred."));
    parser.addHelpOption();
    // The default 0 lies below the accepted range, so leaving out --port is an error.
    const QCommandLineOption port = Option("port", "Server's TCP port.", "P", "0");
    const QCommandLineOption clients = Option("clients", "Connections (default 100).", "N", "100");
    const QCommandLineOption senders =
        Option("senders", "Senders among them (default 2).", "S", "2");
    const QCommandLineOption duration = Option("duration", "Sending time (default 2).", "SEC", "2");
    const QCommandLineOption payload =
        Option("payload", "Payload bytes, 40-4000 (default 64).", "B", "64");
    const QCommandLineOption window =
        Option("window", "In flight per sender (default 64).", "W", "64");
    const QCommandLineOption threads = Option("threads", "Worker threads (default 4).", "T", "4");
    const QCommandLineOption connectWindow =
        Option("connect-window", "Connections set up at once (default 256).", "K", "256");
    const QCommandLineOption timeout =
        Option("timeout", "Bound on set-up and drain (default 60).", "SEC", "60");
    const QCommandLineOption serverPid =
        Option("server-pid", "Report this process's memory and CPU time.", "PID", "0");
    const QCommandLineOption connectOnly(QStringLiteral("connect-only"),
                                         QStringLiteral("Set up, report memory, send nothing."));
    parser.addOptions({port, clients, senders, duration, payload, window, threads, connectWindow,
                       timeout, serverPid, connectOnly});
    // parse() only reports errors, where process() would exit the program, so the caller chooses
    // the exit code.
    if (!parser.parse(lstArgs)) {
        std::fprintf(stderr, "velinto-load: %s\n", qUtf8Printable(parser.errorText()));
        return std::nullopt;
    }
    // parse() does not act on --help either. Handling it before the value checks lets it work
    // without a port.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        std::exit(0);
    }
    SLoadOptions opts;
    bool bOk = true;
    // One failed value keeps bOk false for good, while the rest are still read. The number is
    // returned even when out of range, so opts means nothing until bOk has been tested.
    auto toInt = [&](const QCommandLineOption& o, int nMin, int nMax) {
        bool bThis = false;
        const int n = parser.value(o).toInt(&bThis);
        bOk = bOk && bThis && n >= nMin && n <= nMax;
        return n;
    };
    auto toDouble = [&](const QCommandLineOption& o) {
        bool bThis = false;
        const double d = parser.value(o).toDouble(&bThis);
        // "nan" and "inf" fail these comparisons too.
        bOk = bOk && bThis && d > 0 && d < 3600;
        return d;
    };
    // 70000 would wrap to 4464 in the cast, but the range check has cleared bOk by then.
    opts.m_nPort = static_cast<quint16>(toInt(port, 1, 65535));
    opts.m_nClients = toInt(clients, 1, 100000);
    opts.m_nSenders = toInt(senders, 0, 1000);
    opts.m_dDuration = toDouble(duration);
    // 40 bytes leave room for the worker's 29-byte stamp and 11 bytes of filler.
    opts.m_nPayload = toInt(payload, 40, 4000);
    opts.m_nWindow = toInt(window, 1, 100000);
    opts.m_nThreads = toInt(threads, 1, 64);
    opts.m_nConnectWindow = toInt(connectWindow, 1, 100000);
    opts.m_dTimeout = toDouble(timeout);
    opts.m_nServerPid = toInt(serverPid, 0, 1 << 30);
    opts.m_bConnectOnly = parser.isSet(connectOnly);
    // Senders are part of the clients: --clients 1 alone fails, because the default of 2 senders
    // exceeds it.
    if (!bOk || opts.m_nSenders > opts.m_nClients) {
        std::fprintf(stderr, "velinto-load: bad option value (see --help)\n");
        return std::nullopt;
    }
    return opts;
}
