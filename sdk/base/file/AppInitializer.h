// The first object each program builds and the last it destroys: program settings from
// cfg\init.ini, the split command line, the init and exit callbacks of static objects, shared
// tables, and the executable's folder as the current folder.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Windows.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/thread/FunctionCallback.h"

namespace VostGameSDK4th::Base::AppFrame {

// The system performance counters the diagnostics overlay would show; none is ever opened.
class CPerformanceCounter {
 public:
  static constexpr int kCounterCount = 10;
  // -1: not open.
  int m_Counters[kCounterCount] = {};
};

class CAppInitializer {
 public:
  CAppInitializer(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
  virtual ~CAppInitializer();
  CAppInitializer(const CAppInitializer&) = delete;
  CAppInitializer& operator=(const CAppInitializer&) = delete;

  // Argument index of the command line (0: the program as written); "" past the end.
  static std::string GetArgument(int index);
  // Callbacks of static objects, run at construction (init) or destruction (exit) of the
  // initializer; the initializer owns them. A null pointer is ignored.
  static void AddInitCallback(Template::function_callback* callback);
  static void AddExitCallback(Template::function_callback* callback);

  const CInitializerScript& GetSettings() const { return m_Settings; }
  // Whether cfg\init.ini was read (a missing one leaves the settings empty).
  bool HasReadSettings() const { return m_SettingsRead; }
  HINSTANCE GetInstance() const { return m_hInstance; }
  int GetShowCommand() const { return m_ShowCommand; }

 private:
  void _SplitCommandLine();
  void _SetupPerformanceCounter();
  void _RunInitCallbacks();
  void _RunExitCallbacks();

  HINSTANCE m_hInstance;
  // Kept as WinMain gave them, as the design has it; the arguments are read from the split copy.
  [[maybe_unused]] HINSTANCE m_hPrevInstance;
  [[maybe_unused]] LPSTR m_pCommandLine;
  int m_ShowCommand;
  CInitializerScript m_Settings;
  bool m_SettingsRead = false;
  CPerformanceCounter m_PerformanceCounter;
  std::vector<std::string> m_Arguments;
};

extern CAppInitializer* g_pAppInitializer;

// The folder every written file lives under: the per-user application data folder, a
// backslash and the setting UserDataDirectory; "Tolbin" when the setting is empty or would
// leave that folder (an absolute name, a drive, a ".." component).
std::string GetUserDataDirectory();
// The same for a UserDataDirectory value read elsewhere (a program's usage, before it starts).
std::string GetUserDataDirectory(std::string name);
// Why GetUserDataDirectory does not follow the settings: cfg\init.ini was not read, it holds no
// UserDataDirectory, or that leaves the per-user folder; "" when it follows them. A program
// logs it once its log is open: to a player, saves in another folder are saves lost.
std::string GetUserDataDirectoryProblem();

}  // namespace VostGameSDK4th::Base::AppFrame
