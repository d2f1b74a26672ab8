// The command line every program of tools/ reads by the rule the game reads its own with
// (CCommandWords): `--help` anywhere prints the usage and ends with 0 before anything is written;
// a refused word is named on stderr above the usage, and the program ends with 2. Folders given on
// the command line are made absolute here, against the folder the program was started in: the
// initializer later moves to the program's own folder.
#pragma once

#include "sdk/base/file/CommandWords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace ToolApp {

using ToolOption = VostGameSDK4th::Base::AppFrame::CommandOption;
using VostGameSDK4th::Base::AppFrame::IsCount;

class CToolArguments {
 public:
  // `usage` is the whole usage text, its first line "usage: ..."; between `least` and `most`
  // plain arguments are taken. Does not return on `--help` or a refused command line.
  CToolArguments(int argc, char** argv, const char* usage, int least, int most, std::initializer_list<ToolOption> options)
      : m_Usage(usage), m_Program(argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string()),
        m_Words(argc, argv, std::span<const ToolOption>(options.begin(), options.size()), least, most) {
    if (m_Words.AsksForHelp()) {
      std::fputs(m_Usage, stdout);
      std::exit(0);
    }
    if (!m_Words.Refusal().empty()) Refuse(m_Words.Refusal());
  }

  // The plain argument `index`, or "" when it was not given.
  std::string Plain(size_t index) const {
    return index < m_Words.Plain().size() ? m_Words.Plain()[index] : std::string();
  }
  bool Has(const std::string& option) const { return m_Words.Has(option); }
  // The option's value `index`, or `fallback` when the option was not given.
  std::string Value(const std::string& option, size_t index = 0, const std::string& fallback = "") const {
    return m_Words.Value(option, index, fallback);
  }
  int Count(const std::string& option, size_t index, int fallback) const {
    return Has(option) ? std::atoi(Value(option, index).c_str()) : fallback;
  }

  // "PROGRAM: why" and the usage on stderr, and the exit code 2.
  [[noreturn]] void Refuse(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n%s", m_Program.c_str(), why.c_str(), m_Usage);
    std::exit(2);
  }

 private:
  const char* m_Usage;
  std::string m_Program;
  VostGameSDK4th::Base::AppFrame::CCommandWords m_Words;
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
