/*
 * Cuts a command line into arguments in one pass, and joins arguments so that the same pass gives
 * them back.
 */
#include "sdk/base/file/CommandLine.h"

#include <cstring>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// The quote that closes a quoted argument opened just before start, or nullptr.
const char* FindClosingQuote(const char* start) {
  // A quote before another character is part of the text: "a"b" c gives a"b and then c.
  for (const char* p = start; *p; ++p)
    if (*p == '"' && (p[1] == ' ' || p[1] == '\0')) return p;
  return nullptr;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* text) {
  std::vector<std::string> arguments;
  if (!text) return arguments;
  const char* p = text;
  while (*p) {
    const char* end = nullptr;
    if (*p == '"' && (end = FindClosingQuote(p + 1))) {
      arguments.emplace_back(p + 1, end);
      p = end + 1;
    } else {
      // An unclosed quote takes the rest of the line, quote included.
      end = p + (*p == '"' ? std::strlen(p) : std::strcspn(p, " "));
      arguments.emplace_back(p, end);
      p = end;
    }
    // Skips one blank only: two in a row give an empty argument between them.
    if (*p == ' ') ++p;
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    const bool quoted = argument.empty() || argument.find(' ') != std::string::npos || argument[0] == '"';
    line += quoted ? '"' + argument + '"' : argument;
  }
  return line;
}

}  // namespace VostGameSDK4th::Base::AppFrame
