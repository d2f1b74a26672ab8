// The command line every program of tools/ reads by the rule the game reads its own with
// (CCommandWords): `--help` anywhere prints the usage and ends with 0 before anything is written;
// a refused word is named on stderr above the usage, and the program ends with 2. Folders given on
// the command line are made absolute here, against the folder the program was started in: the
// initializer later moves to the program's own folder.
#pragma once

#include "sdk/base/file/CommandWords.h"
#include "tools/common/OutputFile.h"
#include "tools/common/RunInputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

// The folders this run made for its output, each with the topmost folder made for it: removed
// again when the run stops by an error or fails.
struct MadeFolder {
  std::filesystem::path topmost, folder;
};
inline std::vector<MadeFolder>& MadeFolders() {
  static std::vector<MadeFolder> made;
  return made;
}

// Notes the folders above and at `folder` that are missing, which the caller is about to make.
inline void NoteFoldersToMake(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  fs::path missing;  // the topmost folder to be made
  std::error_code absent;  // set for a name that is not there, which is what is looked for
  for (fs::path at = absolute; !error && at.has_relative_path() && !fs::exists(fs::symlink_status(at, absent));
       at = at.parent_path())
    missing = at;
  if (!missing.empty()) MadeFolders().push_back({missing, absolute});
}

// The empty folders from `folder` up to `topmost`, the deepest first: the first that holds anything
// (someone else's file put there meanwhile) stays, and so do those above it.
inline void RemoveEmptyFoldersUpTo(const std::filesystem::path& folder, const std::filesystem::path& topmost) {
  for (std::filesystem::path at = folder;; at = at.parent_path()) {
    if ((::rmdir(at.c_str()) != 0 && errno != ENOENT) || at == topmost || !at.has_relative_path()) break;
  }
}

// The folders this run made that are empty: those of a run that failed.
inline void RemoveMadeFolders() {
  for (const MadeFolder& made : MadeFolders()) RemoveEmptyFoldersUpTo(made.folder, made.topmost);
}

// The topmost folder this run made that `path` (absolute, in NormalPath's form) lies in, in that
// form too; empty when none.
inline std::filesystem::path MadeFolderAbove(const std::filesystem::path& path) {
  for (const MadeFolder& made : MadeFolders()) {
    const std::filesystem::path topmost = NormalPath(made.topmost);
    const auto [end, at] = std::mismatch(topmost.begin(), topmost.end(), path.begin(), path.end());
    if (end == topmost.end() && at != path.end()) return topmost;
  }
  return {};
}

// The files this run wrote into folders it made, each while its name still holds the file written
// (a file put in its place meanwhile stays), and the folders they leave empty up to the folder made.
// Nothing else: a name the run did not write is someone else's, and a file it wrote into a folder
// that was there may have replaced an older one, which removing would not bring back.
inline void RemoveOutputsInMadeFolders() {
  for (const WrittenOutput& output : CRunOutputs::Get().Written()) {
    const std::filesystem::path topmost = MadeFolderAbove(output.path);
    struct stat info {};
    if (topmost.empty() || ::lstat(output.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !(Identity{info.st_dev, info.st_ino} == output.file) || ::unlink(output.path.c_str()) != 0)
      continue;
    RemoveEmptyFoldersUpTo(output.path.parent_path(), topmost);
  }
}

// The end of a run that cannot go on: why on stderr, the folders it made removed, exit 1.
[[noreturn]] inline void FailRun(const std::string& why) {
  Tell(why);
  RemoveMadeFolders();
  std::exit(1);
}

// Ends the run as FailRun when `output` is, lies in or (a folder the run fills, `kind`) holds
// what the run reads.
inline void RefuseClash(const std::string& output, OutputKind kind) {
  if (const std::string why = CRunInputs::Get().Refusal(output, kind); !why.empty()) FailRun(why);
}

// The folder `out` names, absolute against the folder the program was started in and made when
// missing: a folder the run fills as its own, so one that is, lies in or holds what the run reads
// is refused. Ends the program with 1 and a line on stderr when it is refused or cannot be made.
inline std::filesystem::path OutFolder(const std::string& out, OutputKind kind = OutputKind::kOwnFolder) {
  namespace fs = std::filesystem;
  RefuseClash(out, kind);
  std::error_code error;
  const fs::path folder = fs::absolute(out, error);
  if (!error) NoteFoldersToMake(folder);
  if (!error) fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) {
    const std::string why = error ? error.message() : std::string("it is ") + KindName(fs::status(folder, error).type());
    FailRun(out + ": the folder cannot be made (" + why + ")");
  }
  return folder;
}

// A file named on the command line, absolute against the folder the program was started in; ""
// stays "".
inline std::string StartedInPath(const std::string& file) {
  return file.empty() ? file : std::filesystem::absolute(file).string();
}

// A file to write, absolute as StartedInPath, its folder made as OutFolder makes one; ends the
// program with 1 and a line on stderr when a folder, link or FIFO stands where it goes, or it is
// or lies in what the run reads.
inline std::string OutFile(const std::string& file) {
  if (file.empty()) return file;
  if (const std::string why = OutputRefusal(file); !why.empty()) FailRun(why);
  RefuseClash(file, OutputKind::kFile);
  const std::filesystem::path path = std::filesystem::absolute(file);
  OutFolder(path.parent_path().string(), OutputKind::kFile);
  return path.string();
}

// The end of a run stopped by an error: said on stderr, what it wrote into the folders it made
// removed, then those folders as a failed run's, exit 1.
inline int StoppedBy(const char* program, const char* why) {
  std::fprintf(stderr, "%s: stopped by an error: %s\n", std::filesystem::path(program).filename().c_str(), why);
  RemoveOutputsInMadeFolders();
  RemoveMadeFolders();
  return 1;
}

// The exception an application thread ended by, kept for the program's main thread to report.
inline std::exception_ptr& ThrownOnAppThread() {
  static std::exception_ptr thrown;
  return thrown;
}

// `body` on an application thread: an exception there would end the process unexplained, so it
// is kept for GuardedMain, which reports it once the thread has ended.
template <class Body>
void CarryExceptions(const Body& body) {
  try {
    body();
  } catch (...) {
    ThrownOnAppThread() = std::current_exception();
  }
}

// A program's whole run: `run(argc, argv)`, its exit code; a run that failed leaves none of the
// folders it made empty. An exception that would end it, on its own thread or carried from an
// application thread, ends it as StoppedBy says.
inline int GuardedMain(int argc, char** argv, int (*run)(int, char**)) {
  const char* program = argc > 0 ? argv[0] : "tool";
  try {
    const int exitCode = run(argc, argv);
    if (ThrownOnAppThread()) std::rethrow_exception(ThrownOnAppThread());
    if (exitCode != 0) RemoveMadeFolders();
    return exitCode;
  } catch (const std::bad_alloc&) {
    return StoppedBy(program, "out of memory");
  } catch (const std::exception& error) {
    return StoppedBy(program, error.what());
  } catch (...) {
    return StoppedBy(program, "an unknown exception");
  }
}

}  // namespace ToolApp
