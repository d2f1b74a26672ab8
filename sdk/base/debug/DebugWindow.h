// The process-wide receiver of log lines and its two sinks: the run log "log.txt" in the user
// data folder, and the list box of the debug window, which the window layer attaches.
#pragma once

#include "sdk/base/thread/CriticalSection.h"

#include <string>

namespace VostGameSDK4th::Base::Auxiliary {

// The window sink: receives each line while the window is enabled, under the output lock.
class IDebugWindowSink {
 public:
  virtual void Output(const char* line) = 0;
  virtual void Clear() = 0;
  // Starts the window unless it has one; called by Enable, outside the output lock (making the
  // window logs).
  virtual void Open() = 0;

 protected:
  ~IDebugWindowSink() = default;
};

class CDebugWindow {
 public:
  // Where the user data folder comes from; until the settings store supplies its own, the
  // application data folder + "\Tolbin". Read when the log file is first opened.
  using UserDataDirectorySource = std::string (*)();

  static CDebugWindow* GetInstance();
  // Writes a finished line unchanged to the enabled sinks.
  void Output(const char* line);
  // Empties the window's list while the window is enabled.
  void Clear();

  // Window sink (the debug window): attached by the window layer, switched on by Enable, which
  // also opens the window.
  void SetWindowSink(IDebugWindowSink* sink);
  void Enable();
  bool IsEnabled() const { return m_WindowEnabled; }

  // File sink: switched on at start-up; the first line (or _RotateLog) opens the log.
  void SetFileLogging(bool on);
  bool IsFileLogging() const { return m_FileLogging; }
  void _RotateLog();
  static void SetUserDataDirectorySource(UserDataDirectorySource source);
  const std::string& GetLogPath() const { return m_LogPath; }

  CDebugWindow();
  virtual ~CDebugWindow();
  CDebugWindow(const CDebugWindow&) = delete;
  CDebugWindow& operator=(const CDebugWindow&) = delete;

 private:
  bool _OpenLog();
  void _AppendLine(const std::string& line);
  bool _OpenForAppend();
  void _CloseLog();
  void _WriteStamped(const char* format);

  Thread::CCriticalSection m_OutputLock;
  volatile bool m_WindowEnabled;
  volatile bool m_FileLogging;
  IDebugWindowSink* m_WindowSink;
  HANDLE m_LogFile;
  std::string m_LogPath;
  std::string m_UserDataDirectory;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
