// The temporaries the tools' writer makes beside its targets (".~PID-N-NAME"), and those the
// framework's own writer makes beside them in turn while a picture or an archive is written into
// one ("~vostPID-N.tmp", hexadecimal): those of this process are removed when Ctrl-C or SIGTERM
// ends it in the middle of a write. Those a process that no longer runs left are removed by a
// later run: the tools' beside a target when it writes that target, the framework's (whose name
// holds no target) in a folder when it writes its first file there.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/kernel/ConsoleApi.h"
#include "sdk/base/file/SafeFileWrite.h"

namespace ToolApp {

namespace fs = std::filesystem;

// Whether `name` is a temporary the framework's writer made in the process `pid`.
inline bool IsFrameworkTemporaryOf(const std::string& name, pid_t pid) {
  unsigned long process = 0;
  return VostGameSDK4th::Base::File::ReadTemporaryFileName(name, process) && process == static_cast<unsigned long>(pid);
}

// The temporaries this process is writing, removed by the signal that ends it.
class CLiveTemporaries {
 public:
  static CLiveTemporaries& Get() {
    static CLiveTemporaries& live = *new CLiveTemporaries();  // heard on the watcher thread till the end
    return live;
  }
  void Add(const fs::path& path) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Heard) m_Heard = SetConsoleCtrlHandler(OnEnd, TRUE) != FALSE;
    m_Paths.insert(path.string());
  }
  void Remove(const fs::path& path) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Paths.erase(path.string());
  }

  // Removes what this process is writing (the signal's work, also to be asked for): the
  // framework's temporaries in the folders of the tools' first, so that one the framework would
  // rename into a temporary of the tools' fails to.
  void RemoveAll() {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::set<fs::path> folders;
    for (const std::string& path : m_Paths) folders.insert(fs::path(path).parent_path());
    for (const fs::path& folder : folders) {
      std::error_code error;
      for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
           it.increment(error))
        if (IsFrameworkTemporaryOf(it->path().filename().string(), getpid())) ::unlink(it->path().c_str());
    }
    for (const std::string& path : m_Paths) ::unlink(path.c_str());
    m_Paths.clear();
  }

 private:
  // Heard on the platform's signal watcher, never in the signal handler itself; the signal's own
  // action follows (no other handler of the tools takes it).
  static BOOL OnEnd(DWORD) {
    Get().RemoveAll();
    return FALSE;
  }

  std::mutex m_Lock;
  std::set<std::string> m_Paths;
  bool m_Heard = false;
};

// The target whose temporary `name` is (".~PID-N-TARGET"), with the process that made it; false
// for any other name.
inline bool ReadTemporaryName(const std::string& name, pid_t& pid, std::string& target) {
  if (name.rfind(".~", 0) != 0) return false;
  char* end = nullptr;
  const long number = std::strtol(name.c_str() + 2, &end, 10);
  if (end == name.c_str() + 2 || *end != '-' || number <= 0) return false;
  const char* count = end + 1;
  std::strtoul(count, &end, 10);
  if (end == count || *end != '-' || end[1] == '\0') return false;
  pid = pid_t(number);
  target = end + 1;
  return true;
}

// Whether the process `pid` has ended (a process of another user still runs).
inline bool ProcessEnded(pid_t pid) { return pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// The temporaries left in a folder by processes that ended, the tools' by the target each was
// made for; the folder is listed once a run, however many files are written into it.
class CStaleTemporaries {
 public:
  static CStaleTemporaries& Get() {
    static CStaleTemporaries stale;
    return stale;
  }
  // Removes the plain files a process that ended left as temporaries of `target`, and as the
  // framework's in its folder.
  void RemoveFor(const fs::path& target) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto folder = m_Found.find(target.parent_path());
    if (folder == m_Found.end()) folder = m_Found.emplace(target.parent_path(), List(target.parent_path())).first;
    Found& found = folder->second;
    const auto [first, last] = found.byTarget.equal_range(target.filename().string());
    for (auto stale = first; stale != last; ++stale) RemovePlainFile(stale->second);
    found.byTarget.erase(first, last);
    for (const fs::path& stale : found.framework) RemovePlainFile(stale);
    found.framework.clear();
  }

 private:
  struct Found {
    std::multimap<std::string, fs::path> byTarget;
    std::vector<fs::path> framework;
  };

  static Found List(const fs::path& folder) {
    Found found;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      pid_t pid = 0;
      std::string target;
      unsigned long process = 0;
      if (ReadTemporaryName(name, pid, target) && ProcessEnded(pid))
        found.byTarget.emplace(target, it->path());
      else if (VostGameSDK4th::Base::File::ReadTemporaryFileName(name, process) && process <= 0x7FFFFFFFul &&
               ProcessEnded(pid_t(process)))
        found.framework.push_back(it->path());
    }
    return found;
  }

  static void RemovePlainFile(const fs::path& path) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::regular) fs::remove(path, error);
  }

  std::mutex m_Lock;
  std::map<fs::path, Found> m_Found;
};

}  // namespace ToolApp
