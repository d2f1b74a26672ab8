// A temporary world for the installer's tests: its own home, data and desktop folders, a
// distribution folder and a game folder, named objects of its own (a game or test program running
// on the machine holds none of them), message boxes answered as arranged.
#pragma once

#include "installer/CopyJournal.h"
#include "platform/win32/Windows.h"
#include "platform/win32/tests/PrivateRuntimeFolder.h"
#include "platform/win32/tests/TempFolder.h"
#include "platform/win32/user/UserControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace vost::test {

// Every path below a Linux folder, sorted (for "nothing was written outside").
inline std::vector<std::string> PathsBelow(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// `folder` read-only for every user, root too: bound onto itself, then that bind made read-only
// (umount2 with MNT_DETACH undoes it). False where this process may not mount.
inline bool MakeReadOnly(const std::string& folder) {
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  if (mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
  umount2(folder.c_str(), MNT_DETACH);
  return false;
}

class InstallerFixture : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    for (const char* folder : {"home", "data", "desktop", "source", "game"}) mkdir((m_Linux + "/" + folder).c_str(), 0755);
    setenv("HOME", (m_Linux + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Linux + "/data").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (m_Linux + "/desktop").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_Linux + "/home/.config").c_str(), 1);
    m_Locks.emplace();
    // No disc of the machine's: the installer looks on the discs for what its folder lacks.
    VostSetMountTable((m_Linux + "/no mounts").c_str());
    VostClearMessageBoxAnswers();
    VostClearDialogTrace();
    m_Boxes = VostGetMessageBoxCount();
  }
  void TearDown() override {
    VostPinDiskFreeSpace(nullptr, nullptr);
    VostSetMountTable(nullptr);
    VostClearMessageBoxAnswers();
    m_Locks.reset();
    TempFolder::TearDown();
  }

  // Writes a file below the temporary folder (forward slashes), making its folders.
  void Write(const std::string& linuxName, const std::string& bytes) const {
    const std::filesystem::path path = m_Linux + "/" + linuxName;
    std::error_code ignored;  // a folder that cannot be made fails the write, which the test sees
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& linuxName) const {
    std::ifstream file(m_Linux + "/" + linuxName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  bool ExistsOnDisk(const std::string& linuxName) const {
    struct stat info;
    return lstat((m_Linux + "/" + linuxName).c_str(), &info) == 0;
  }
  bool IsHidden(const std::string& linuxName) const {
    const DWORD attributes = GetFileAttributesA(Win(linuxName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
  }
  // The message boxes shown since SetUp, and the last one's text and caption.
  int BoxesShown() const { return VostGetMessageBoxCount() - m_Boxes; }
  static std::pair<std::string, std::string> LastBox() {
    char text[1024], caption[128];
    VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
    return {text, caption};
  }
  // Every name below a folder, sorted, each file (or link to one) with a hash of its bytes (for
  // "nothing else changed"); links to folders are not followed. Empty for a folder that is not there.
  std::string Snapshot(const std::string& linuxFolder) const {
    namespace fs = std::filesystem;
    const fs::path folder = m_Linux + "/" + linuxFolder;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return "";
    std::vector<std::string> lines;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      std::string line = fs::relative(entry->path(), folder).string();
      if (fs::is_regular_file(entry->path(), error)) {
        std::ifstream file(entry->path(), std::ios::binary);
        line += " " + std::to_string(std::hash<std::string>{}(
                          std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())));
      }
      lines.push_back(line);
      error.clear();
    }
    std::sort(lines.begin(), lines.end());
    std::string snapshot;
    for (const std::string& line : lines) snapshot += line + "\n";
    return snapshot;
  }

  // What a copy killed midway leaves in the game folder `game`: `replaced` (a file directly in
  // it) already replaced, its old bytes in the work folder; `created` made; the journal saying so.
  void LeaveKilledCopy(const std::string& game, const std::string& replaced, const std::string& created) const {
    Write(game + "/~installer-backup/~installer-work", "");
    Write(game + "/~installer-backup/0", Read(game + "/" + replaced));
    Write(game + "/" + replaced, "new, from the killed run");
    Write(game + "/" + created, "made by the killed run");
    using Change = VostGameSDK4th::Base::Auxiliary::CCopyJournal::Change;
    VostGameSDK4th::Base::Auxiliary::CCopyJournal journal;
    ASSERT_TRUE(journal.Begin(Win(game + "\\~installer-backup"), {{Change::kReplaced, 0, replaced}, {Change::kCreated, 1, created}}));
  }

  int m_Boxes = 0;
  std::optional<PrivateRuntimeFolder> m_Locks;
};

}  // namespace vost::test
