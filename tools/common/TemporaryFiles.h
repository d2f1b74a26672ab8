// The temporaries the tools' writer makes beside its targets (".~PID-N-NAME"): those of this
// process are removed when Ctrl-C or SIGTERM ends it in the middle of a write, and those a process
// that no longer runs left beside a target are removed when a later run writes that target.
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

#include "platform/win32/kernel/ConsoleApi.h"

namespace ToolApp {

namespace fs = std::filesystem;

// The temporaries this process is writing, removed by the signal that ends it.
class CLiveTemporaries {
 public:
  static CLiveTemporaries& Get() {
    static CLiveTemporaries* live = new CLiveTemporaries();  // heard on the watcher thread till the end
    return *live;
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

 private:
  // Heard on the platform's signal watcher, never in the signal handler itself; the signal's own
  // action follows (no other handler of the tools takes it).
  static BOOL OnEnd(DWORD) {
    CLiveTemporaries& live = Get();
    std::lock_guard<std::mutex> guard(live.m_Lock);
    for (const std::string& path : live.m_Paths) ::unlink(path.c_str());
    live.m_Paths.clear();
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

// The temporaries left in a folder by processes that ended, by the target each was made for; the
// folder is listed once a run, however many files are written into it.
class CStaleTemporaries {
 public:
  static CStaleTemporaries& Get() {
    static CStaleTemporaries stale;
    return stale;
  }
  // Removes the plain files a process that ended left as temporaries of `target`.
  void RemoveFor(const fs::path& target) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto folder = m_Found.find(target.parent_path());
    if (folder == m_Found.end()) folder = m_Found.emplace(target.parent_path(), List(target.parent_path())).first;
    const auto [first, last] = folder->second.equal_range(target.filename().string());
    for (auto found = first; found != last; ++found) {
      std::error_code error;
      if (fs::symlink_status(found->second, error).type() == fs::file_type::regular) fs::remove(found->second, error);
    }
    folder->second.erase(first, last);
  }

 private:
  static std::multimap<std::string, fs::path> List(const fs::path& folder) {
    std::multimap<std::string, fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
      pid_t pid = 0;
      std::string target;
      if (ReadTemporaryName(it->path().filename().string(), pid, target) && ProcessEnded(pid))
        found.emplace(target, it->path());
    }
    return found;
  }

  std::mutex m_Lock;
  std::map<fs::path, std::multimap<std::string, fs::path>> m_Found;
};

}  // namespace ToolApp
