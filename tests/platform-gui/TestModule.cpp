#include "TestModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CSingleInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

const CResourceModule& TestModule()
{
    static const std::unique_ptr<CResourceModule> pModule = CResourceModule::Load(
        QStringLiteral(TEST_GUI_MODULE_FILE), QStringLiteral(":/module/guitest"));
    if (!pModule)
        std::abort();
    return *pModule;
}

namespace {

void Say(const char* pszLine)
{
    std::printf("%s\n", pszLine);
    std::fflush(stdout);
}

} // namespace

// One start of the program as far as the single-instance kit sees it:
//   --instance-child <name> <folder> <start-up delay ms>
// Prints "activated-other" when it found a running instance and reached it, or "published"
// and later "activate-requested" when it is the running instance and a later start asked it
// to come forward.
int RunInstanceChild(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--instance-child") != 0)
        return -1;
    QCoreApplication app(argc, argv);
    CSingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (instance.IsAnotherRunning()) {
        const bool bReached = instance.ActivateOther();
        Say(bReached ? "activated-other" : "activate-failed");
        return bReached ? 0 : 3;
    }
    // A slow start-up: a second start arriving now must wait instead of seeing a half-started
    // instance.
    QThread::msleep(static_cast<unsigned long>(std::atoi(argv[4])));
    if (!instance.Publish()) {
        Say("publish-failed");
        return 4;
    }
    Say("published");
    QObject::connect(&instance, &CSingleInstance::activateRequested, &app, [&app] {
        Say("activate-requested");
        app.exit(0);
    });
    QTimer::singleShot(20000, &app, [&app] { app.exit(5); });
    return app.exec();
}
