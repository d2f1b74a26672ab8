// The distribution's launcher: refuses while the game runs, asks, finds the installed game in the
// install record and runs the installer on it, waiting until it ends.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

namespace VostGameSDK4th::Setup {

// The program; 0 on every path.
int SetupMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
// Starts the command line (quoted when it names a file as a whole) and waits for it.
bool RunProgramAndWait(const std::string& commandLine, const std::string& workingFolder);

}  // namespace VostGameSDK4th::Setup
