// velinto-chat: a terminal chat client for Velinto Server.
#include "tools/velinto-chat/CChatClient.h"
#include "tools/velinto-chat/CInputReader.h"
#include "tools/velinto-chat/ChatInput.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kDefaultPort = 1500;
constexpr int kMaxIcon = 9;

int Fail(const QString& strMessage)
{
    std::fprintf(stderr, "velinto-chat: %s\n(see velinto-chat --help)\n",
                 qUtf8Printable(strMessage));
    return CChatClient::ExitBadArguments;
}

QString DefaultName()
{
    const QString strUser = qEnvironmentVariable("USER");
    return strUser.isEmpty() ? QStringLiteral("guest") : strUser;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velinto-chat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELINTO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Terminal chat client for Velinto Server.\n\n%1\n\n"
                       "Exit codes: 0 signed out or end of input, 1 connection lost, "
                       "2 bad option, 3 host cannot be reached, 4 connection refused by the "
                       "server, 5 screen name refused, 6 connection closed by the server.")
            .arg(ChatInputHelp()));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Server to connect to (default 127.0.0.1)."),
                      QStringLiteral("H"), QStringLiteral("127.0.0.1")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Server's TCP port, 1-65535 (default %1).").arg(kDefaultPort),
                      QStringLiteral("N"), QString::number(kDefaultPort)});
    parser.addOption({QStringLiteral("name"),
                      QStringLiteral("Screen name to sign in with (default: $USER)."),
                      QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("icon"),
         QStringLiteral("Icon shown beside your name, 0-%1 (default 0).").arg(kMaxIcon),
         QStringLiteral("0-%1").arg(kMaxIcon), QStringLiteral("0")});
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments()[0]));

    CChatClient::SOptions options;
    options.m_strHost = parser.value(QStringLiteral("host"));
    if (options.m_strHost.isEmpty())
        return Fail(QStringLiteral("--host needs a host name or address"));
    bool ok = false;
    const int nPort = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || nPort < 1 || nPort > 65535)
        return Fail(QStringLiteral("--port takes a number from 1 to 65535"));
    options.m_nPort = static_cast<quint16>(nPort);
    const int nIcon = parser.value(QStringLiteral("icon")).toInt(&ok);
    if (!ok || nIcon < 0 || nIcon > kMaxIcon)
        return Fail(QStringLiteral("--icon takes a number from 0 to %1").arg(kMaxIcon));
    options.m_nIcon = nIcon;
    options.m_strName =
        parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name")) : DefaultName();
    if (options.m_strName.trimmed().isEmpty())
        return Fail(QStringLiteral("--name needs a screen name"));
    for (const QChar ch : options.m_strName) {
        if (ch.category() == QChar::Other_Control)
            return Fail(QStringLiteral("--name must not hold control characters"));
    }

    CChatClient client(options);
    CInputReader input;
    QObject::connect(&client, &CChatClient::Finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    QObject::connect(&input, &CInputReader::LineRead, &client, &CChatClient::HandleLine);
    QObject::connect(&input, &CInputReader::EndOfInput, &client, &CChatClient::HandleEndOfInput);
    client.Start();
    input.Start();
    return QCoreApplication::exec();
}
