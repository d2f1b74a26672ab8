// The files every program of tools/ reads and writes. A file is written whole under a name of its
// own beside its target, then renamed over the target, so that a failure at any step (open,
// write, close, rename) leaves the target as it was and nothing beside it. A folder, link, FIFO or
// device where a file is read or written is refused, named, and never opened, and so is a target
// that is a file or lies in a folder the run reads (tools/common/RunInputs.h).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/common/RunInputs.h"
#include "tools/common/TemporaryFiles.h"
#include "tools/common/WholeFile.h"

namespace ToolApp {

namespace fs = std::filesystem;

// "PROGRAM: what" on stderr: every refusal names the program that makes it.
inline void Tell(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
}

// What a path holds, as a person says it.
inline const char* KindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::symlink: return "a link";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    default: return "not a plain file";
  }
}

// "PATH: is a folder, not a file" for a path that holds no plain file; "" when it holds one.
inline std::string KindRefusal(const fs::path& path, fs::file_status status) {
  if (status.type() == fs::file_type::regular) return "";
  return path.string() + ": is " + KindName(status.type()) + ", not a file";
}

// "PATH: cannot be read (REASON)" for a path whose status or opening failed with `error`.
inline std::string UnreadableRefusal(const fs::path& path, std::error_code error) {
  return path.string() + ": cannot be read (" + (error ? error : std::make_error_code(std::errc::no_such_file_or_directory)).message() + ")";
}

// Why `path` cannot be read as a file (missing, not to be opened by this user, or a folder, FIFO
// or device; a link to a file is read); "" when it can.
inline std::string InputRefusal(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || status.type() == fs::file_type::not_found) return UnreadableRefusal(path, error);
  if (std::string kind = KindRefusal(path, status); !kind.empty()) return kind;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return UnreadableRefusal(path, std::error_code(errno, std::generic_category()));
  ::close(file);
  return "";
}

// Why `path` cannot be read as a folder (missing, or a file, FIFO or device; a link to a folder
// is read); "" when it can.
inline std::string FolderRefusal(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || status.type() == fs::file_type::not_found) return UnreadableRefusal(path, error);
  if (status.type() == fs::file_type::directory) return "";
  const char* kind = status.type() == fs::file_type::regular ? "a file" : KindName(status.type());
  return path.string() + ": is " + kind + ", not a folder";
}

// Why the file `given` cannot be read (InputRefusal); "" when it can, and from then on it is
// known to the run as read, so that no output of the run replaces it.
inline std::string ReadsFile(const std::string& given) {
  std::string why = InputRefusal(given);
  if (why.empty()) CRunInputs::Get().Add(given, false);
  return why;
}

// Why the folder `given` cannot be read (FolderRefusal); "" when it can, and from then on it is
// known to the run as read, so that no output of the run lies in or holds it.
inline std::string ReadsFolder(const std::string& given) {
  std::string why = FolderRefusal(given);
  if (why.empty()) CRunInputs::Get().Add(given, true);
  return why;
}

// Why a written file cannot take the place of `path` (a folder, link, FIFO or device is there);
// "" when nothing or a plain file is.
inline std::string OutputRefusal(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return "";
  if (error) return path.string() + ": " + error.message();
  return KindRefusal(path, status);
}

// Why `output` cannot be written by a run that reads the file `input`: it is that very file, by
// whatever name or link it is reached; "" when it is another or not there.
inline std::string SameFileRefusal(const fs::path& input, const fs::path& output) {
  return ClashRefusal(PlaceOf(input.string()), PlaceOf(output.string()), OutputKind::kFile);
}

// `path` without "." and ".." and a separator at its end: one spelling of an absolute path, so that
// one path's folders are compared with another's name by name.
inline fs::path NormalPath(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

// The files this run wrote, each as the name it took and the file it put there: a run stopped by
// an error removes those it wrote into folders it made (ToolArguments.h StoppedBy), and only while
// the name still holds the very file it wrote.
struct WrittenOutput {
  fs::path path;  // absolute, in NormalPath's form
  Identity file;
};
class CRunOutputs {
 public:
  static CRunOutputs& Get() {
    static CRunOutputs outputs;
    return outputs;
  }
  // Notes the file the run has just written at `path`; one that is not a plain file is not noted.
  void Add(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = NormalPath(fs::absolute(path, error));
    struct stat info {};
    if (error || ::lstat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Written.push_back({absolute, {info.st_dev, info.st_ino}});
  }
  std::vector<WrittenOutput> Written() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Written;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Written.clear();
  }

 private:
  mutable std::mutex m_Lock;
  std::vector<WrittenOutput> m_Written;
};

// Whether a target whose bytes the new file repeats is left alone (its time unchanged).
enum class SameBytes { kReplace, kKeep };

// Whether the file made may be empty. A writer that says it wrote but left its file empty wrote
// somewhere else (a path read as another) or nothing: its empty file never takes a target's place
// unless nothing is what was asked for.
enum class EmptyFile { kRefused, kAsked };

namespace detail {

// A new, empty file beside `target` that no one else made, removed again unless kept.
class CTemporaryBeside {
 public:
  explicit CTemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> writes{0};
    // The target's name ends it: a writer may choose the format by the extension.
    const std::string stem = ".~" + std::to_string(getpid()) + "-";
    CStaleTemporaries::Get().RemoveFor(target);
    for (int attempt = 0; attempt < 100 && m_Path.empty(); ++attempt) {
      const fs::path path = target.parent_path() / (stem + std::to_string(writes++) + "-" + target.filename().string());
      // Known to the signals' handler before it is there: a signal never leaves it behind.
      CLiveTemporaries::Get().Add(path);
      const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      const int openError = errno;
      if (file >= 0) {
        m_Path = path;
        m_Made = ::close(file) == 0;
        continue;
      }
      CLiveTemporaries::Get().Remove(path);
      if (openError != EEXIST) {
        m_Error = std::strerror(openError);
        return;
      }
    }
  }
  CTemporaryBeside(const CTemporaryBeside&) = delete;
  CTemporaryBeside& operator=(const CTemporaryBeside&) = delete;
  ~CTemporaryBeside() {
    if (m_Path.empty()) return;
    std::error_code ignored;
    fs::remove(m_Path, ignored);
    CLiveTemporaries::Get().Remove(m_Path);
  }

  bool Made() const { return m_Made; }
  const std::string& Error() const { return m_Error; }
  const fs::path& Path() const { return m_Path; }
  // Renames the file over `target`; false with the reason when it cannot.
  bool Commit(const fs::path& target) {
    if (std::rename(m_Path.c_str(), target.c_str()) != 0) {
      m_Error = std::strerror(errno);
      return false;
    }
    CLiveTemporaries::Get().Remove(m_Path);
    m_Path.clear();
    return true;
  }

 private:
  fs::path m_Path;
  bool m_Made = false;
  std::string m_Error = "no free temporary name";
};

// " (REASON)" for an error of the disk itself the writer's last failed call left (a full disk,
// say), which the writer does not report; "" for any other, which may be left over from a probe.
inline std::string DiskReason(int error) {
  for (const int disk : {ENOSPC, EDQUOT, EIO, EFBIG, EROFS})
    if (error == disk) return std::string(" (") + std::strerror(error) + ")";
  return "";
}

inline bool SameFileBytes(const fs::path& first, const fs::path& second) {
  std::error_code error;
  if (fs::file_size(first, error) != fs::file_size(second, error) || error) return false;
  std::string a, b;
  return VostGameSDK4th::Tools::ReadWholeFile(first, a) && VostGameSDK4th::Tools::ReadWholeFile(second, b) && a == b;
}

}  // namespace detail

// Makes `target` through `write`, which writes the whole file at the path it is given (a new,
// empty file beside the target, made for this write alone, named as on disk) and says whether it
// did. The file then takes the target's place; with SameBytes::kKeep a target of the same bytes is
// left alone. On any failure, an empty file among them unless `empty` asks for one, the target
// stays as it was and `why` says why, naming the target. A target the run reads, or one in a folder
// it reads, is refused so too.
inline bool WriteOutput(const fs::path& target, const std::function<bool(const std::string&)>& write, std::string& why,
                        SameBytes same = SameBytes::kReplace, EmptyFile empty = EmptyFile::kRefused) {
  why = OutputRefusal(target);
  if (why.empty()) why = CRunInputs::Get().Refusal(target.string(), OutputKind::kFile);
  if (!why.empty()) return false;
  detail::CTemporaryBeside temporary(target);
  if (!temporary.Made()) {
    why = target.string() + ": cannot be written (" + temporary.Error() + ")";
    return false;
  }
  errno = 0;
  if (!write(temporary.Path().string())) {
    why = target.string() + ": cannot be written" + detail::DiskReason(errno);
    return false;
  }
  std::error_code error;
  if (empty == EmptyFile::kRefused && fs::file_size(temporary.Path(), error) == 0 && !error) {
    why = target.string() + ": cannot be written (its writer wrote nothing into it)";
    return false;
  }
  // Checked again as late as can be: a link or folder put there meanwhile is not replaced.
  why = OutputRefusal(target);
  if (!why.empty()) return false;
  if (same == SameBytes::kKeep && fs::exists(target, error) && detail::SameFileBytes(temporary.Path(), target))
    return true;
  if (!temporary.Commit(target)) {
    why = target.string() + ": cannot be written (" + temporary.Error() + ")";
    return false;
  }
  CRunOutputs::Get().Add(target);
  return true;
}

// The bytes written to `path`, an existing file of which it is the only writer; false when a
// write or the close fails.
inline bool WriteBytesInto(const std::string& path, std::string_view bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    const ssize_t count = ::write(file, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) done += size_t(count);
  }
  return ::close(file) == 0 && written;
}

// `bytes` as the file `target`, as WriteOutput makes one.
inline bool WriteOutputBytes(const fs::path& target, std::string_view bytes, std::string& why,
                             SameBytes same = SameBytes::kReplace) {
  return WriteOutput(target, [bytes](const std::string& path) { return WriteBytesInto(path, bytes); }, why, same,
                     bytes.empty() ? EmptyFile::kAsked : EmptyFile::kRefused);
}

// A copy of the file `from` as the file `target`, as WriteOutput makes one.
inline bool CopyOutput(const fs::path& from, const fs::path& target, std::string& why,
                       SameBytes same = SameBytes::kReplace) {
  std::error_code sizeError;
  const bool fromEmpty = fs::file_size(from, sizeError) == 0 && !sizeError;
  return WriteOutput(
      target,
      [&from](const std::string& path) {
        std::error_code error;
        return fs::copy_file(from, path, fs::copy_options::overwrite_existing, error) && !error;
      },
      why, same, fromEmpty ? EmptyFile::kAsked : EmptyFile::kRefused);
}

}  // namespace ToolApp
