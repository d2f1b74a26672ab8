// The command line every program of tools/ reads the same way: `--help` prints the usage and
// ends with 0 before anything is written; an unknown option, a missing or malformed value or a
// wrong number of plain arguments prints the usage on stderr and ends with 2. Folders given on
// the command line are made absolute here, against the folder the program was started in: the
// initializer later moves to the program's own folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace ToolApp {

// An option and the values that follow it; a counted value is a whole number from 1 up.
struct ToolOption {
  const char* name;
  int values = 0;
  bool counted = false;
};

// A whole number from 1 up, in digits alone.
inline bool IsCount(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::atoi(text.c_str()) > 0;
}

class CToolArguments {
 public:
  // `usage` is the whole usage text, its first line "usage: ..."; between `least` and `most`
  // plain arguments are taken. Does not return on `--help` or a refused command line.
  CToolArguments(int argc, char** argv, const char* usage, int least, int most, std::initializer_list<ToolOption> options)
      : m_Usage(usage) {
    for (int i = 1; i < argc; ++i) {
      const std::string argument = argv[i];
      if (argument == "--help" || argument == "-h") {
        std::fputs(m_Usage, stdout);
        std::exit(0);
      }
      if (argument.empty()) Refuse("an empty argument");
      if (argument.size() > 1 && argument[0] == '-') {
        i = _TakeOption(argc, argv, i, options);
      } else {
        m_Plain.push_back(argument);
      }
    }
    if (int(m_Plain.size()) < least || int(m_Plain.size()) > most)
      Refuse(m_Plain.size() < size_t(least) ? "an argument is missing" : "too many arguments");
  }

  // The plain argument `index`, or "" when it was not given.
  std::string Plain(size_t index) const { return index < m_Plain.size() ? m_Plain[index] : std::string(); }
  bool Has(const std::string& option) const { return m_Values.count(option) != 0; }
  // The option's value `index`, or `fallback` when the option was not given.
  std::string Value(const std::string& option, size_t index = 0, const std::string& fallback = "") const {
    const auto found = m_Values.find(option);
    return found == m_Values.end() ? fallback : found->second[index];
  }
  int Count(const std::string& option, size_t index, int fallback) const {
    return Has(option) ? std::atoi(Value(option, index).c_str()) : fallback;
  }

  // The usage on stderr after `why`, and the exit code 2.
  [[noreturn]] void Refuse(const std::string& why) const {
    std::fprintf(stderr, "%s\n%s", why.c_str(), m_Usage);
    std::exit(2);
  }

 private:
  int _TakeOption(int argc, char** argv, int at, std::initializer_list<ToolOption> options) {
    const std::string name = argv[at];
    for (const ToolOption& option : options) {
      if (name != option.name) continue;
      if (at + option.values >= argc) Refuse(name + " needs " + std::to_string(option.values) + " value(s)");
      std::vector<std::string>& values = m_Values[name];
      values.assign(argv + at + 1, argv + at + 1 + option.values);
      for (const std::string& value : values)
        if (option.counted && !IsCount(value)) Refuse(name + " takes a whole number from 1 up, not \"" + value + "\"");
      return at + option.values;
    }
    Refuse("unknown option " + name);
  }

  const char* m_Usage;
  std::vector<std::string> m_Plain;
  std::map<std::string, std::vector<std::string>> m_Values;
};

// The window size `--size W H` asks for, each side at least 64; the given size without it.
struct WindowSize {
  int width, height;
};
inline WindowSize SizeOption(const CToolArguments& arguments, WindowSize fallback) {
  constexpr int kLeast = 64;
  return {std::max(kLeast, arguments.Count("--size", 0, fallback.width)),
          std::max(kLeast, arguments.Count("--size", 1, fallback.height))};
}

// The folder `out` names, absolute against the folder the program was started in and made when
// missing; ends the program with 1 and a line on stderr when it cannot be made.
inline std::filesystem::path OutFolder(const std::string& out) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(out, error);
  if (!error) std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "%s: the folder cannot be made (%s)\n", out.c_str(), error.message().c_str());
    std::exit(1);
  }
  return folder;
}

// A file named on the command line, absolute against the folder the program was started in; ""
// stays "".
inline std::string StartedInPath(const std::string& file) {
  return file.empty() ? file : std::filesystem::absolute(file).string();
}

// A file to write, absolute as StartedInPath, its folder made as OutFolder makes one.
inline std::string OutFile(const std::string& file) {
  if (file.empty()) return file;
  const std::filesystem::path path = std::filesystem::absolute(file);
  OutFolder(path.parent_path().string());
  return path.string();
}

}  // namespace ToolApp
