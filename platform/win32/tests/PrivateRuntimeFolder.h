// Points the runtime folder, where named objects (mutexes, shared memory, single-instance locks)
// keep their files, at a fresh private folder (mode 0700) while the object lives, so that what
// other programs of the machine hold (a running game, another copy of the tests) cannot meet a
// test's named objects. Programs the test starts inherit it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vost::test {

class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vost-runtime-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();  // no test can keep its names apart without it
    m_Path = pattern;
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) m_Saved = value;
    setenv("XDG_RUNTIME_DIR", m_Path.c_str(), 1);
  }
  ~PrivateRuntimeFolder() {
    if (m_Saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_Saved.c_str(), 1);
    std::filesystem::remove_all(m_Path);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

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
