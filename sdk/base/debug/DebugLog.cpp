/*
 * Formats printf-style lines into a stack buffer and passes them to the process-wide CDebugWindow,
 * after offering traces to CHeldTraces.
 */
#include "sdk/base/debug/DebugLog.h"

#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/debug/HeldTraces.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The platform's formatter on Windows writes at most 1,024 bytes, its terminating zero included:
// longer lines are cut there.
constexpr size_t kLineBufferSize = 1024;

void Log(const char* format, va_list arguments, bool holdable) {
  char line[kLineBufferSize];
  std::vsnprintf(line, sizeof line, format, arguments);
  size_t length = std::strlen(line);
  // Only one line feed goes: "a\n\n" keeps its first. The length test keeps the index of an empty
  // line from falling below 0.
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = 0;
  if (holdable && VostGameSDK4th::Base::Auxiliary::CHeldTraces::Hold(line)) return;
  VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance()->Output(line);
}

}  // namespace

void DebugLog(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Log(format, arguments, false);
  va_end(arguments);
}

void DebugTrace(const char* format, ...) {
  // With the window off a trace is not formatted and does not reach the log file either.
  if (!VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance()->IsEnabled()) return;
  va_list arguments;
  va_start(arguments, format);
  Log(format, arguments, true);
  va_end(arguments);
}
