/*
 * Rewrites letter case and separators in Shift-JIS paths without touching the second byte of a
 * two-byte character, and prints debug lines to stderr. The three To functions share
 * MapSingleBytes, which keeps the length; CollapseBackslashes can shorten the text and so walks it
 * by itself.
 */
#include "sdk/base/file/Interim.h"

#include <cstdarg>
#include <cstdio>

namespace VostGameSDK4th::Base::File::Interim {
namespace {

bool IsLeadByte(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would fail the comparisons below.
  const unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Applies change to every single-byte character, passing two-byte characters over whole.
template <typename Change>
std::string MapSingleBytes(std::string text, Change change) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A second byte can equal an ASCII one: in 0x83 0x5C the 0x5C is no backslash.
    if (IsLeadByte(text[i])) {
      ++i;
      continue;
    }
    text[i] = change(text[i]);
  }
  return text;
}

}  // namespace

std::string ToLowerPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
}

std::string ToBackslashPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return c == '/' ? '\\' : c; });
}

std::string ToSlashPath(const std::string& path) {
  return MapSingleBytes(path, [](char c) { return c == '\\' ? '/' : c; });
}

std::string CollapseBackslashes(const std::string& path) {
  std::string text = path;
  bool afterBackslash = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(text[i])) {
      ++i;
      afterBackslash = false;
      continue;
    }
    // The first two characters are exempt, so a network path keeps its start: \\srv\\a becomes
    // \\srv\a.
    if (text[i] == '\\' && afterBackslash && i >= 2) {
      text.erase(i, 1);
      if (i >= text.size()) break;
      // The character moved into place is passed over unexamined.
      afterBackslash = text[i] == '\\';
      continue;
    }
    afterBackslash = text[i] == '\\';
  }
  return text;
}

void DebugLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

}  // namespace VostGameSDK4th::Base::File::Interim
