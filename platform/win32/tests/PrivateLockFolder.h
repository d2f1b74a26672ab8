// Points the named objects' lock files at a private folder while the object lives, so that what
// other programs of the machine hold (a running game, another test program) cannot meet a test's
// named mutexes. Programs the test starts inherit it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vost::test {

class PrivateLockFolder {
 public:
  PrivateLockFolder() {
    char pattern[] = "/tmp/vost-locks-XXXXXX";
    m_Path = mkdtemp(pattern);
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) m_Saved = value;
    setenv("XDG_RUNTIME_DIR", m_Path.c_str(), 1);
  }
  ~PrivateLockFolder() {
    if (m_Saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_Saved.c_str(), 1);
    std::filesystem::remove_all(m_Path);
  }
  PrivateLockFolder(const PrivateLockFolder&) = delete;
  PrivateLockFolder& operator=(const PrivateLockFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::string m_Path;
  std::string m_Saved;
};

}  // namespace vost::test
