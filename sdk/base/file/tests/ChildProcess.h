// Runs this test program again as a second process (for what needs a process of its own).
#pragma once

#include <string>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::File {

// The exit code of this program run with the arguments (gtest passes over the ones it does not
// know), started in folder (or the current one); 99 when it could not run.
inline DWORD RunThisProgram(const std::string& arguments, const char* folder = nullptr) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string commandLine = std::string("\"") + self + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &child))
    return 99;
  DWORD exitCode = 99;
  if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return exitCode;
}

}  // namespace VostGameSDK4th::Base::File
