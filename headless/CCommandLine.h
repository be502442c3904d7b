#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's command line, for both the window and the headless server. Parsing never
// exits the process: the caller decides (usage errors end with exit code 2). When the window
// runs, Qt's own window options (-platform, -display, -style, ...) are left for Qt.
class CCommandLine
{
public:
    enum EExit
    {
        ExitOk = 0,
        ExitListenFailed = 1,
        ExitBadArguments = 2
    };

    CCommandLine();

    // Parses the arguments, the program's own name first; false with ErrorText() set on an
    // unknown option, a missing value or a stray argument.
    bool Parse(const QStringList& args);
    QString ErrorText() const { return m_strError; }

    bool IsHeadless() const { return m_bHeadless; }
    bool WantsHelp() const;
    bool WantsVersion() const;
    bool HasPort() const;
    QString Port() const;
    bool HasMaxClients() const;
    QString MaxClients() const;
    QStringList ListenAddresses() const;
    // The headless server's options given on a command line that opens the window.
    QStringList IgnoredByWindow() const;

    // Needs a QCoreApplication (the usage line names the program).
    QString HelpText() const;
    // The usage error as printed on standard error, with the pointer to --help.
    static QString UsageError(const QString& strError);

private:
    static bool IsQtWindowOption(const QString& strArg, bool& bTakesValue);

    QCommandLineParser m_parser;
    QString m_strError;
    bool m_bHeadless = false;
};
