#pragma once

// Runs the chat service without a window: `velinto-server --headless [--port N]
// [--max-clients N|none]`. Returns the process exit code.
int HeadlessMain(int argc, char** argv);
