// The command line every program of tools/ reads by the rule the game reads its own with
// (CCommandWords): `--help` anywhere prints the usage and ends with 0 before anything is written;
// a refused word is named on stderr above the usage, and the program ends with 2. Folders given on
// the command line are made absolute here, against the folder the program was started in: the
// initializer later moves to the program's own folder.
#pragma once

#include "platform/win32/kernel/Descriptor.h"
#include "platform/win32/kernel/HeldFolder.h"
#include "sdk/base/file/CommandWords.h"
#include "tools/common/OutputFile.h"
#include "tools/common/RunInputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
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

// The folders this run made for its output: the topmost of them, which the run made itself and
// holds open with the folder it was made in, and the folder asked for at or below it. They go
// again when the run stops by an error or fails, and what is removed is reached only through the
// held folders, never by a path: a folder on the way swapped for a link leads nowhere, and the
// topmost is removed only while its name still holds the very folder made.
struct MadeFolder {
  std::filesystem::path topmost, folder;  // absolute, in NormalPath's form
  std::shared_ptr<const vost::kernel::Descriptor> above, held;
  Identity made;  // the topmost's
};
inline std::vector<MadeFolder>& MadeFolders() {
  static std::vector<MadeFolder> made;
  return made;
}

// Makes the topmost of the folders above and at `folder` that are missing, which the caller is
// about to make below it, and holds it. Nothing is noted when none is missing, or when another
// made the topmost first or it cannot be made (the caller's making then says why).
inline void MakeTopmostMissingFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path absolute = NormalPath(fs::absolute(folder, error));
  fs::path missing;  // the topmost folder to be made
  std::error_code absent;  // set for a name that is not there, which is what is looked for
  for (fs::path at = absolute; !error && at.has_relative_path() && !fs::exists(fs::symlink_status(at, absent));
       at = at.parent_path())
    missing = at;
  if (missing.empty()) return;
  using vost::kernel::Descriptor;
  auto above =
      std::make_shared<const Descriptor>(::open(missing.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string name = missing.filename().string();
  if (above->Get() < 0 || ::mkdirat(above->Get(), name.c_str(), 0777) != 0) return;
  auto held = std::make_shared<const Descriptor>(
      ::openat(above->Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (held->Get() < 0 || ::fstat(held->Get(), &info) != 0) return;
  MadeFolders().push_back({missing, absolute, std::move(above), std::move(held), {info.st_dev, info.st_ino}});
}

// The folder `relative` below the topmost folder `made` ("" for the topmost), opened through the
// held topmost without following a link; -1 when it cannot be.
inline int OpenInMadeFolder(const MadeFolder& made, const std::filesystem::path& relative) {
  return vost::kernel::OpenBeneath(made.held->Get(), relative.empty() ? "." : relative.string(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
}

// The empty folders from `relative` below the topmost folder `made` up to and with the topmost,
// the deepest first, each by its name in the folder above it: the first that holds anything
// (someone else's file put there meanwhile) or is no folder stays, and so do those above it.
inline void RemoveEmptyFoldersUpTo(const MadeFolder& made, std::filesystem::path relative) {
  for (; !relative.empty() && relative != "."; relative = relative.parent_path()) {
    const vost::kernel::Descriptor parent(OpenInMadeFolder(made, relative.parent_path()));
    if (parent.Get() < 0 ||
        (::unlinkat(parent.Get(), relative.filename().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT))
      return;
  }
  const std::string name = made.topmost.filename().string();
  struct stat info {};
  if (::fstatat(made.above->Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
      Identity{info.st_dev, info.st_ino} == made.made)
    ::unlinkat(made.above->Get(), name.c_str(), AT_REMOVEDIR);
}

// The folders this run made that are empty: those of a run that failed.
inline void RemoveMadeFolders() {
  for (const MadeFolder& made : MadeFolders()) RemoveEmptyFoldersUpTo(made, made.folder.lexically_relative(made.topmost));
}

// The topmost folder this run made that `path` (absolute, in NormalPath's form) lies in; null
// when none.
inline const MadeFolder* MadeFolderAbove(const std::filesystem::path& path) {
  for (const MadeFolder& made : MadeFolders()) {
    const auto [end, at] = std::mismatch(made.topmost.begin(), made.topmost.end(), path.begin(), path.end());
    if (end == made.topmost.end() && at != path.end()) return &made;
  }
  return nullptr;
}

// The files this run wrote into folders it made, each while its name still holds the file written
// (a file put in its place meanwhile stays), and the folders they leave empty up to the folder made.
// Nothing else: a name the run did not write is someone else's, and a file it wrote into a folder
// that was there may have replaced an older one, which removing would not bring back. Each is
// reached from the held topmost folder, so a folder on the way swapped for a link keeps it.
inline void RemoveOutputsInMadeFolders() {
  for (const WrittenOutput& output : CRunOutputs::Get().Written()) {
    const MadeFolder* made = MadeFolderAbove(output.path);
    if (!made) continue;
    const std::filesystem::path relative = output.path.lexically_relative(made->topmost);
    const vost::kernel::Descriptor folder(OpenInMadeFolder(*made, relative.parent_path()));
    const std::string name = relative.filename().string();
    struct stat info {};
    if (folder.Get() < 0 || ::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || !(Identity{info.st_dev, info.st_ino} == output.file) ||
        ::unlinkat(folder.Get(), name.c_str(), 0) != 0)
      continue;
    RemoveEmptyFoldersUpTo(*made, relative.parent_path());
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
  if (!error) MakeTopmostMissingFolder(folder);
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
