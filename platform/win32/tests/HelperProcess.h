// Tests that need a second process start a copy of a test program running one helper test,
// its role handed over in an environment variable.
#pragma once

#include "cmake/OwnProcessTest.h"
#include "platform/win32/Windows.h"

#include <cstdlib>
#include <string>

namespace vost::test {

inline std::string ThisProgram() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// Starts `program` (a Windows path) running its own-process test `test` ("Suite.Name") with extra
// arguments; null on failure.
inline HANDLE StartHelper(const std::string& program, const std::string& test, const std::string& roleVariable,
                          const std::string& role, const std::string& arguments = "") {
  setenv(roleVariable.c_str(), role.c_str(), 1);
  const OwnProcessEnvironment ownProcess;
  std::string line = "\"" + program + "\" --gtest_filter=" + OwnProcessFilter(test) + arguments;
  STARTUPINFOA startup{};
  PROCESS_INFORMATION information{};
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information);
  unsetenv(roleVariable.c_str());
  if (!started) return nullptr;
  CloseHandle(information.hThread);
  return information.hProcess;
}

// Waits for the process (at most a minute) and closes it; STILL_ACTIVE if it did not end.
inline DWORD ExitCodeOf(HANDLE process) {
  WaitForSingleObject(process, 60000);
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

// Whether some process holds a handle to the named mutex.
inline bool MutexExists(const std::string& name) {
  HANDLE probe = CreateMutexA(nullptr, FALSE, name.c_str());
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  CloseHandle(probe);
  return existed;
}

// Polls until the named mutex exists (a helper's signal that it is ready), at most half a minute.
inline bool WaitForMutex(const std::string& name) {
  for (int tries = 0; tries < 6000; ++tries) {
    if (MutexExists(name)) return true;
    Sleep(5);
  }
  return false;
}

}  // namespace vost::test
