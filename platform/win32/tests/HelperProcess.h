// Tests that need a second process start a copy of a test program running one own-process test,
// what it is to do handed over in its arguments and environment.
#pragma once

#include "testsupport/OwnProcessTest.h"
#include "platform/win32/Windows.h"

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vost::test {

inline std::string ThisProgram() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// One run of an own-process test (TEST_IN_OWN_PROCESS) of a test program, as the parent that
// starts it describes it. Parents start children through StartChildTest or RunChildTest; one that
// must start it another way (the way under test) takes its command line and variables from here.
struct ChildTest {
  // Members all have initializers, so that a designated initializer may leave any out.
  std::string test{};     // "Suite.Name", or "Suite.*" for all of a suite
  std::string arguments{};  // what follows the filter on the command line, quoted as CreateProcessA splits it
  std::vector<std::pair<std::string, std::string>> environment{};  // (name, value) the child runs with
  std::string folder{};   // where it starts, a Windows path; empty: this process's folder
  std::string program = ThisProgram();  // a Windows path
  // The filter in the environment instead, leaving the command line to `arguments` alone, as a
  // player's would be (for children that read it).
  bool filterInEnvironment = false;

  // What follows the program's name.
  std::string CommandArguments() const {
    const std::string filter = filterInEnvironment ? "" : "--gtest_filter=" + OwnProcessFilter(test);
    return filter + (filter.empty() || arguments.empty() ? "" : " ") + arguments;
  }
  std::string CommandLine() const { return "\"" + program + "\" " + CommandArguments(); }
  // Every variable the child needs: `environment` and those that let it run its test.
  std::vector<std::pair<std::string, std::string>> Variables() const {
    std::vector<std::pair<std::string, std::string>> variables = OwnProcessVariables(filterInEnvironment ? test : "");
    variables.insert(variables.end(), environment.begin(), environment.end());
    return variables;
  }
};

// Starts the child (its variables set in this process only while it starts); null on failure.
inline HANDLE StartChildTest(const ChildTest& child) {
  const ScopedEnvironment variables(child.Variables());
  std::string line = child.CommandLine();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION information{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      child.folder.empty() ? nullptr : child.folder.c_str(), &startup, &information))
    return nullptr;
  CloseHandle(information.hThread);
  return information.hProcess;
}

// Waits for the process (at most `milliseconds`, a minute unless told) and closes it; STILL_ACTIVE
// if it did not end in time (it is then ended, so that no hung child outlives its test) or never
// started (null).
inline DWORD ExitCodeOf(HANDLE process, DWORD milliseconds = 60000) {
  if (!process) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process, &code);
  } else {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
  }
  CloseHandle(process);
  return code;
}

// Runs the child to its end (at most a minute): its exit code, STILL_ACTIVE if it did not end.
inline DWORD RunChildTest(const ChildTest& child) { return ExitCodeOf(StartChildTest(child)); }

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

// Whether `done()` came true within ten seconds, asked every millisecond: for what another thread
// or process does in its own time.
template <typename Done>
bool WaitFor(Done done) {
  constexpr int kBoundedWaitMs = 10000;
  for (int waited = 0; !done(); ++waited) {
    if (waited == kBoundedWaitMs) return false;
    usleep(1000);
  }
  return true;
}

}  // namespace vost::test
