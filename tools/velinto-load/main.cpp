// velinto-load: fan-out load for a Velinto server on this machine.
#include "tools/velinto-load/CLoadRun.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<SLoadOptions> opts = ParseLoadOptions(QCoreApplication::arguments());
    if (!opts)
        return 2;
    ::signal(SIGPIPE, SIG_IGN);
    CLoadRun run(*opts);
    return run.Execute();
}
