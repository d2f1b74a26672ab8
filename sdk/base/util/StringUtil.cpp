/*
 * Converts between numbers and text, formats text and wraps a few system queries. The number
 * readers give 0 for text that does not start with a number, so callers cannot tell that from a
 * real 0. The Windows version code is found in two steps: the platform selects the 9x or NT
 * helper, which maps major and minor version to a code, taking those for newer systems from the
 * caller's table.
 */
#include "sdk/base/util/StringUtil.h"

#include "sdk/base/util/TextScan.h"

#include <cstdarg>
#include <cstdio>

int StringToInt(const std::string& text) {
  int value = 0;
  // sscanf skips leading blanks and stops at the first character that does not fit: " 12ab" gives
  // 12.
  if (text.empty() || std::sscanf(text.c_str(), "%d", &value) != 1) return 0;
  return value;
}

float StringToFloat(const std::string& text) {
  float value = 0.0f;
  if (text.empty() || std::sscanf(text.c_str(), "%f", &value) != 1) return 0.0f;
  return value;
}

std::string IntToString(int value) {
  // The longest value, -2147483648, takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

std::string FormatString(const char* format, ...) {
  char buffer[4096];
  va_list arguments;
  va_start(arguments, format);
  // Longer output is cut to 4095 characters; the buffer is terminated either way.
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::string text(buffer);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool GetToday(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  year = now.wYear;
  month = now.wMonth;
  day = now.wDay;
  hour = now.wHour;
  minute = now.wMinute;
  second = now.wSecond;
  return true;
}

std::string RemoveCarriageReturns(const std::string& text) {
  return EraseAndPassOver(text, [](char c, size_t, bool) { return c == '\r'; });
}

namespace {

int Windows9xCode(const OSVERSIONINFOA& info, const OSVersionCodes& codes) {
  // Windows 9x puts the release letter after a leading blank, hence index 1. Version 4.10 with "A"
  // there gives 5, otherwise 4.
  const char service = info.szCSDVersion[1];
  if (info.dwMajorVersion < 4) return 1;
  if (info.dwMajorVersion > 4) return codes.newer9x;
  switch (info.dwMinorVersion) {
    case 0: return (service == 'B' || service == 'C') ? 3 : 2;
    case 10: return service == 'A' ? 5 : 4;
    case 90: return 6;
    default: return 1;
  }
}

int WindowsNtCode(const OSVERSIONINFOA& info, const OSVersionCodes& codes) {
  if (info.dwMajorVersion <= 4) return 7;
  // 5.0, 5.1 and 5.2 give 8, 9 and 10.
  if (info.dwMajorVersion == 5) return info.dwMinorVersion <= 2 ? 8 + static_cast<int>(info.dwMinorVersion) : codes.newerNt5;
  if (info.dwMajorVersion == 6) return info.dwMinorVersion <= 1 ? codes.nt6[info.dwMinorVersion] : codes.newerNt6;
  return codes.newerNt;
}

}  // namespace

int GetOSVersionCode(int& servicePackMajor, const OSVersionCodes& codes) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  bool extended = GetVersionExA(&info) != FALSE;
  if (!extended) {
    // A system that refuses the extended record is asked again with the size of the short one,
    // which carries no service pack number. If that fails too, the result is 0 and
    // servicePackMajor is left untouched.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&info)) return 0;
  }
  servicePackMajor = extended ? info.wServicePackMajor : 0;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return 1;
    case VER_PLATFORM_WIN32_WINDOWS: return Windows9xCode(info, codes);
    case VER_PLATFORM_WIN32_NT: return WindowsNtCode(info, codes);
    default: return 0;
  }
}

int GetOSVersionCode(int& servicePackMajor) {
  // Vista 11, Windows 7 12, anything newer 13.
  static constexpr OSVersionCodes kGameCodes{13, 13, {11, 12}, 13, 13};
  return GetOSVersionCode(servicePackMajor, kGameCodes);
}

bool ShellExecuteOpen(const std::string& verb, const std::string& target) {
  constexpr INT kShowNormal = 1;  // SW_SHOWNORMAL
  HINSTANCE result = ShellExecuteA(nullptr, verb.c_str(), target.c_str(), nullptr, nullptr, kShowNormal);
  // ShellExecute returns no real handle: values up to 32 are error codes.
  return reinterpret_cast<intptr_t>(result) > 32;
}

bool IsPointInRect(const RECT& rect, const POINT& point) {
  return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}
