// The distribution's launcher: refuses while the game runs, asks, finds the installed game in the
// install record and runs the installer on it, waiting until it ends.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

namespace VostGameSDK4th::Setup {

// The program; its exit status (ExitStatus of installer/InstallRecord.h), the installer's when
// it ran: 0 only when the update was installed.
int SetupMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
// Starts the command line (quoted when it names a file as a whole) and waits for it, its exit
// code into `exitCode` when given; false when it could not start. A signal to setup meanwhile is
// passed on to the program, and setup ends with it once the program has ended, saying so on
// standard error (installer/SignalStop.h).
bool RunProgramAndWait(const std::string& commandLine, const std::string& workingFolder, DWORD* exitCode = nullptr);

}  // namespace VostGameSDK4th::Setup
