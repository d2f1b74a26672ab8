/*
 * Splits a command line into arguments and quotes one argument for the way back. Each reader takes
 * the index to start at, appends to the caller's string and returns the index where it stopped, so
 * SplitCommandLine only skips blanks between them. Backslashes are plain characters in the program
 * name but may escape a quote in later arguments.
 */
#include "platform/win32/kernel/CommandLine.h"

namespace vost::kernel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

// The program name: up to the first blank, with quotes only grouping.
size_t ReadProgramName(const std::string& line, size_t i, std::string& name) {
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      name += c;
    }
  }
  return i;
}

size_t ReadArgument(const std::string& line, size_t i, std::string& argument) {
  bool quoted = false;
  while (i < line.size()) {
    char c = line[i];
    if (c == '\\') {
      size_t run = 0;
      while (i < line.size() && line[i] == '\\') ++run, ++i;
      // Only a run that ends at a quote is halved. Three backslashes and a quote give one
      // backslash and a literal quote; two give one backslash and leave the quote for the next
      // pass to toggle.
      if (i < line.size() && line[i] == '"') {
        argument.append(run / 2, '\\');
        if (run % 2) {
          argument += '"';
          ++i;
        }
      } else {
        argument.append(run, '\\');
      }
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        argument += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      argument += c;
      ++i;
    }
  }
  return i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> arguments;
  size_t i = SkipBlanks(line, 0);
  if (i >= line.size()) return arguments;
  arguments.emplace_back();
  i = ReadProgramName(line, i, arguments.back());
  for (i = SkipBlanks(line, i); i < line.size(); i = SkipBlanks(line, i)) {
    // Added before reading, so a bare "" still yields an empty argument.
    arguments.emplace_back();
    i = ReadArgument(line, i, arguments.back());
  }
  return arguments;
}

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep it from being escaped.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace vost::kernel
