#include "headless/HeadlessMain.h"

int main(int argc, char** argv)
{
    // The window is not built yet: every start runs the headless server on the saved settings.
    return HeadlessMain(argc, argv);
}
