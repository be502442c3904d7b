/*
 * Sorts the program's arguments into the server's own options and those Qt takes for its window,
 * and gives the callers the values as plain text. The constructor declares the options, Parse
 * fills the parser, and the query methods read from it, so they mean something only after Parse
 * has returned true. Numbers and addresses are not checked here: Headless::Run and the service do
 * that and report a bad value through UsageError.
 */
#include "headless/CCommandLine.h"

#include <array>

namespace {

// Option names without dashes, as the parser wants them. The constructor and the query methods
// share these constants, so a renamed option stays the same in both places.
const QString kHeadless = QStringLiteral("headless");
const QString kPort = QStringLiteral("port");
const QString kMaxClients = QStringLiteral("max-clients");
const QString kListen = QStringLiteral("listen");

struct SQtOption
{
    // Written without dashes, since IsQtWindowOption strips them before comparing.
    const char* m_pszName;
    // True when a value follows, either as the next argument or after '='.
    bool m_bTakesValue;
};

// The options QGuiApplication and QApplication take from the command line themselves.
constexpr std::array kQtWindowOptions{SQtOption{"platform", true},
                                      SQtOption{"platformpluginpath", true},
                                      SQtOption{"platformtheme", true},
                                      SQtOption{"plugin", true},
                                      SQtOption{"qwindowgeometry", true},
                                      SQtOption{"qwindowicon", true},
                                      SQtOption{"qwindowtitle", true},
                                      SQtOption{"display", true},
                                      SQtOption{"geometry", true},
                                      SQtOption{"style", true},
                                      SQtOption{"stylesheet", true},
                                      SQtOption{"session", true},
                                      SQtOption{"reverse", false},
                                      SQtOption{"widgetcount", false},
                                      SQtOption{"nograb", false},
                                      SQtOption{"dograb", false},
                                      SQtOption{"sync", false}};

} // namespace

CCommandLine::CCommandLine()
{
    m_parser.setApplicationDescription(
        QStringLiteral("Velinto (Server): chat relay server. Without --headless it opens the "
                       "operator window (or runs headless when no display can be reached).\n\n"
                       "Exit codes: 0 stopped (signal, or the window closed), 1 cannot listen "
                       "(port taken, address not available), 2 bad command line or port out "
                       "of range."));
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOption({kHeadless, QStringLiteral("Run without a window.")});
    m_parser.addOption(
        {kPort, QStringLiteral("TCP port to listen on (1500-65000)."), QStringLiteral("N")});
    m_parser.addOption({kMaxClients,
                        QStringLiteral("Client limit (1-100000), or 'none' for no limit."),
                        QStringLiteral("N|none")});
    m_parser.addOption({kListen,
                        QStringLiteral("Listen on this IPv4 or IPv6 address only (e.g. 127.0.0.1, "
                                       "::1, ::); may be given several times. Default: the "
                                       "setting ListenAddress, or every IPv4 interface."),
                        QStringLiteral("ADDR")});
}

// A Qt window option is dropped together with its value before the parser sees the rest. For
// example, "velinto-server -style fusion --port 2000" is parsed as "velinto-server --port 2000".
bool CCommandLine::Parse(const QStringList& args)
{
    // Looked up in the raw list because the answer decides, before any parsing, whether Qt's
    // options are filtered out. A headless run has no window to use them, so there they stay in
    // the list and are reported as unknown.
    m_bHeadless = args.contains(QStringLiteral("--") + kHeadless);
    QStringList ours;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool bTakesValue = false;
        // Index 0 is the program's own name, which the parser expects at the front and skips.
        if (i > 0 && !m_bHeadless && IsQtWindowOption(args[i], bTakesValue)) {
            // With "-style=fusion" the value is in the same argument, so only "-style fusion"
            // skips a second one.
            if (bTakesValue && !args[i].contains(u'='))
                ++i; // the option's value belongs to Qt as well
            continue;
        }
        ours << args[i];
    }
    if (!m_parser.parse(ours)) {
        m_strError = m_parser.errorText();
        return false;
    }
    // The parser accepts stray words without complaint, so they are refused here: "velinto-server
    // 2000" gives "Unexpected argument '2000'."
    if (!m_parser.positionalArguments().isEmpty()) {
        m_strError = QStringLiteral("Unexpected argument '%1'.")
                         .arg(m_parser.positionalArguments().constFirst());
        return false;
    }
    m_strError.clear();
    return true;
}

// Writes bTakesValue on a match only, so the caller sets it beforehand. One or two dashes are
// accepted, and the name ends at the first '=': "--platform=xcb" is compared as "platform".
bool CCommandLine::IsQtWindowOption(const QString& strArg, bool& bTakesValue)
{
    if (!strArg.startsWith(u'-'))
        return false;
    QString strName = strArg.mid(strArg.startsWith(QStringLiteral("--")) ? 2 : 1);
    strName = strName.section(u'=', 0, 0);
    for (const SQtOption& option : kQtWindowOptions) {
        if (strName == QLatin1String(option.m_pszName)) {
            bTakesValue = option.m_bTakesValue;
            return true;
        }
    }
    return false;
}

bool CCommandLine::WantsHelp() const
{
    // The parser's addHelpOption declares both names, and either one leads to the same text.
    return m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"));
}

bool CCommandLine::WantsVersion() const
{
    return m_parser.isSet(QStringLiteral("version"));
}

bool CCommandLine::HasPort() const
{
    return m_parser.isSet(kPort);
}

// The text as typed, or empty when the option is absent; if it was given several times, the last
// one counts.
QString CCommandLine::Port() const
{
    return m_parser.value(kPort);
}

bool CCommandLine::HasMaxClients() const
{
    return m_parser.isSet(kMaxClients);
}

QString CCommandLine::MaxClients() const
{
    return m_parser.value(kMaxClients);
}

QStringList CCommandLine::ListenAddresses() const
{
    // One entry for each --listen, in the order given. An empty list makes Headless::Run use the
    // saved setting.
    return m_parser.values(kListen);
}

// Gives the names with their dashes, ready for main to print, each once even if the option was
// repeated.
QStringList CCommandLine::IgnoredByWindow() const
{
    QStringList ignored;
    for (const QString& strName : {kPort, kMaxClients, kListen}) {
        if (m_parser.isSet(strName))
            ignored << QStringLiteral("--") + strName;
    }
    return ignored;
}

QString CCommandLine::HelpText() const
{
    return m_parser.helpText();
}

QString CCommandLine::UsageError(const QString& strError)
{
    return QStringLiteral("velinto-server: %1\n(see velinto-server --help)\n").arg(strError);
}
