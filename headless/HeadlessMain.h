#pragma once

class CCommandLine;

// Runs the chat service without a window (`velinto-server --headless [--port N]
// [--max-clients N|none]`) with the arguments already parsed. Returns the process exit code.
namespace Headless {

int Run(int argc, char** argv, const CCommandLine& cmdLine);

} // namespace Headless
