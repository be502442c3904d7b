// velinto-chat: a terminal chat client for Velinto Server.
#include "tools/velinto-chat/CChatClient.h"
#include "tools/velinto-chat/CPlainConsole.h"
#include "tools/velinto-chat/CReadlineConsole.h"
#include "tools/velinto-chat/CSignalPipe.h"
#include "tools/velinto-chat/ChatInput.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDefaultPort = 1500;
constexpr int kMaxIcon = 9;
constexpr int kDefaultTimeoutSecs = 10;
constexpr int kMaxTimeoutSecs = 3600;

// Shown by --help after the text of ChatInputHelp. The figures are typed in by hand: the 1000
// lines repeat CReadlineConsole::kMaxHistory and the exit codes repeat those of CChatClient, so a
// change there has to be made here as well.
const char* const kHelpText = R"(Keys (when standard input and output are a terminal):
  Left, Right, Home, End, Ctrl-A, Ctrl-E   move in the line
  Ctrl-K, Ctrl-U, Ctrl-W, Ctrl-Y           kill to the end, to the start, a word; yank
  Up, Down, Ctrl-R                         recall and search earlier lines
  Tab                                      complete a command or the name of someone online
  Enter                                    send the line (it is shown back as sent)
  Ctrl-D on an empty line, Ctrl-C          sign out and leave (exit code 0)
  Ctrl-Z                                   suspend; fg brings the line back as it was
Other readline keys work too, and ~/.inputrc is read (application name velinto-chat).
Piped or redirected input is read line by line as it comes.

Exit codes:
  0  signed out: /quit, end of input, Ctrl-C, SIGTERM or SIGHUP
  1  the connection was lost
  2  bad command line (unknown option, missing value, stray argument)
  3  no velinto server there: cannot be reached, or it sent no greeting in time
  4  refused by the server (client limit)
  5  screen name refused (taken)
  6  closed by the server (stopped, or this user was kicked)

Environment:
  NO_COLOR        set and not empty: no colours with --color=auto (always still
                  colours)
  XDG_STATE_HOME  history file $XDG_STATE_HOME/velinto-chat/history (default
                  ~/.local/state/velinto-chat/history, last 1000 lines))";

// Returns the exit code instead of leaving, so that main can write "return Fail(...)" and its
// locals are destroyed normally. A final full stop is cut off because "; see --help" follows.
int Fail(QString strMessage)
{
    if (strMessage.endsWith(u'.'))
        strMessage.chop(1);
    std::fprintf(stderr, "velinto-chat: %s; see --help\n", qUtf8Printable(strMessage));
    return CChatClient::ExitBadArguments;
}

QString DefaultName()
{
    // An empty USER counts as unset. The result passes through the same checks in main as a name
    // given with --name.
    const QString strUser = qEnvironmentVariable("USER");
    return strUser.isEmpty() ? QStringLiteral("guest") : strUser;
}

bool IsTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

// --color=auto: colours on a terminal that can show them, unless NO_COLOR is set.
bool AutoColours()
{
    // Only standard output matters here, so piped input does not turn colours off. An empty
    // NO_COLOR counts as not set.
    return IsTerminal(STDOUT_FILENO) && qEnvironmentVariable("NO_COLOR").isEmpty() &&
           qEnvironmentVariable("TERM") != u"dumb";
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the notifiers and connections made below depend
    // on the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velinto-chat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELINTO_VERSION));

    QCommandLineParser parser;
    // Both texts go in with one call of arg(), so a percent sign with a digit inside the first
    // could not be taken for a placeholder.
    parser.setApplicationDescription(
        QStringLiteral("Terminal chat client for Velinto Server.\n\n%1\n\n%2")
            .arg(ChatInputHelp(), QString::fromUtf8(kHelpText)));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Server to connect to: a name, an IPv4 or an IPv6 address "
                                     "(default 127.0.0.1)."),
                      QStringLiteral("H"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Server's TCP port, 1-65535 (default %1).").arg(kDefaultPort),
                      QStringLiteral("N"), QString::number(kDefaultPort)});
    // No default value is given here, so that isSet() below decides between the option and $USER.
    parser.addOption({QStringLiteral("name"),
                      QStringLiteral("Screen name to sign in with (default: $USER)."),
                      QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("icon"),
         QStringLiteral("Icon shown beside your name, 0-%1 (default 0).").arg(kMaxIcon),
         QStringLiteral("0-%1").arg(kMaxIcon), QStringLiteral("0")});
    parser.addOption({QStringLiteral("timeout"),
                      QStringLiteral("Seconds to wait for the connection and then for the "
                                     "server's greeting, 1-%1 (default %2).")
                          .arg(kMaxTimeoutSecs)
                          .arg(kDefaultTimeoutSecs),
                      QStringLiteral("S"), QString::number(kDefaultTimeoutSecs)});
    parser.addOption({QStringLiteral("timestamps"),
                      QStringLiteral("Put the time [HH:MM] in front of every line.")});
    parser.addOption({QStringLiteral("color"),
                      QStringLiteral("Screen names in colour: auto (on a terminal, unless "
                                     "NO_COLOR is set), always or never (default auto)."),
                      QStringLiteral("WHEN"), QStringLiteral("auto")});
    // parse() is used rather than process(), which would end the program itself with its own exit
    // code on an error. The price is that help and version are handled by hand below. Errors come
    // first: an unknown option together with --help is still an error.
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText());
    // showHelp() and showVersion() end the process, so nothing below runs after them.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return Fail(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]));

    CChatClient::SOptions options;
    options.m_strHost = parser.value(QStringLiteral("host"));
    // An IPv6 address may be given in brackets: [::1] has five characters, and the middle three,
    // ::1, are kept. A bare [] becomes empty and is caught by the next check.
    if (options.m_strHost.startsWith(u'[') && options.m_strHost.endsWith(u']'))
        options.m_strHost = options.m_strHost.mid(1, options.m_strHost.size() - 2);
    if (options.m_strHost.isEmpty())
        return Fail(QStringLiteral("--host needs a host name or address"));
    bool ok = false;
    const int nPort = parser.value(QStringLiteral("port")).toInt(&ok);
    // The range is checked on the int, before the cast to quint16, which would turn 65536 into 0.
    // Text that is no number, or too large for an int, clears ok.
    if (!ok || nPort < 1 || nPort > 65535)
        return Fail(QStringLiteral("--port takes a number from 1 to 65535"));
    options.m_nPort = static_cast<quint16>(nPort);
    const int nIcon = parser.value(QStringLiteral("icon")).toInt(&ok);
    if (!ok || nIcon < 0 || nIcon > kMaxIcon)
        return Fail(QStringLiteral("--icon takes a number from 0 to %1").arg(kMaxIcon));
    options.m_nIcon = nIcon;
    options.m_nTimeoutSecs = parser.value(QStringLiteral("timeout")).toInt(&ok);
    if (!ok || options.m_nTimeoutSecs < 1 || options.m_nTimeoutSecs > kMaxTimeoutSecs)
        return Fail(QStringLiteral("--timeout takes a number of seconds from 1 to %1")
                        .arg(kMaxTimeoutSecs));
    options.m_bTimestamps = parser.isSet(QStringLiteral("timestamps"));
    const QString strColor = parser.value(QStringLiteral("color"));
    // "auto" is settled once, here at start-up. "never" assigns nothing and leaves the member at
    // its initial value.
    if (strColor == u"always")
        options.m_bColours = true;
    else if (strColor == u"auto")
        options.m_bColours = AutoColours();
    else if (strColor != u"never")
        return Fail(QStringLiteral("--color takes auto, always or never"));
    // An empty --name is not replaced by $USER; it ends in the error below.
    options.m_strName =
        parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name")) : DefaultName();
    // Trimmed for this test only: blanks around a name are passed on as given.
    if (options.m_strName.trimmed().isEmpty())
        return Fail(QStringLiteral("--name needs a screen name"));
    // The name also becomes part of the prompt, where control characters would reach the terminal.
    // Unlike in typed lines, a tab is refused here and not turned into a blank.
    for (const QChar ch : options.m_strName) {
        if (ch.category() == QChar::Other_Control)
            return Fail(QStringLiteral("--name must not hold control characters"));
    }

    // Line editing only where a person types and reads; pipes and files stay plain.
    std::unique_ptr<CConsole> pConsole;
    // Both ends must be terminals: with output piped into another program the plain console is
    // used even though a person types. For the name ann the prompt is "ann> ".
    if (IsTerminal(STDIN_FILENO) && IsTerminal(STDOUT_FILENO))
        pConsole = std::make_unique<CReadlineConsole>(QStringLiteral("%1> ").arg(options.m_strName),
                                                      CReadlineConsole::DefaultHistoryFile());
    else
        pConsole = std::make_unique<CPlainConsole>();

    CSignalPipe signalPipe;
    // Not fatal: /quit and end of input reach the client through the console, not through this
    // pipe.
    if (!signalPipe.Install())
        std::fprintf(stderr, "velinto-chat: cannot watch for signals; Ctrl-C will not sign out\n");
    // Declared after the console it is given, so it is destroyed before it.
    CChatClient client(options, *pConsole);
    // Queued because QCoreApplication::exit() has no effect before exec() runs: should the client
    // finish inside Start(), the call waits for the loop and is not lost. The code carried by the
    // signal becomes the return value of exec().
    QObject::connect(&client, &CChatClient::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    QObject::connect(pConsole.get(), &CConsole::lineRead, &client, &CChatClient::HandleLine);
    QObject::connect(pConsole.get(), &CConsole::endOfInput, &client,
                     &CChatClient::HandleEndOfInput);
    QObject::connect(&signalPipe, &CSignalPipe::interrupted, &client, &CChatClient::Interrupt);
    QObject::connect(&signalPipe, &CSignalPipe::resized, pConsole.get(), &CConsole::Resize);
    // Has to stay a direct call, which it is as both objects live in this thread. CSignalPipe
    // stops the process right after emitting, so a queued Suspend would run only once the process
    // had been continued.
    QObject::connect(&signalPipe, &CSignalPipe::aboutToSuspend, pConsole.get(), &CConsole::Suspend);
    QObject::connect(&signalPipe, &CSignalPipe::resumed, pConsole.get(), &CConsole::Resume);
    // Started only after all connections are made, so nothing emitted from here on goes unheard.
    client.Start();
    pConsole->Start();
    const int nExit = QCoreApplication::exec();
    pConsole->Stop();
    return nExit;
}
