#include "headless/HeadlessMain.h"
#include "shell/CServerApp.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

bool WantsHeadless(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--version") == 0 ||
            std::strcmp(argv[i], "-v") == 0)
            return true;
    }
    return false;
}

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (WantsHeadless(argc, argv))
        return HeadlessMain(argc, argv);
    if (!HasDisplay()) {
        std::fprintf(stderr, "velinto-server: no display; running without a window "
                             "(--headless).\n");
        return HeadlessMain(argc, argv);
    }
    CServerApp app(argc, argv);
    if (!app.InitInstance())
        return 0;
    return CServerApp::exec();
}
