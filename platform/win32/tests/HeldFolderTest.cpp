// Changes below a folder held with VostChangeOnlyThrough: a link, a mount or a swapped folder on
// the way refuses each kind of change, by openat2 and by the name walk alike, and nothing outside
// the held folder is ever touched; the held folder renamed away still takes the changes made by
// its old path, and a folder mounted over it is reachable by no path.
#include "platform/win32/Windows.h"
#include "platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

class HeldFolder : public vost::test::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    Put("held/sub/f.txt", "held f");
    Put("outside/f.txt", "outside f");
    Put("outside/keep/k.txt", "keep");
    Hold();
  }
  // Holds the folder anew: the folders below it it has met are forgotten with the old hold. A case
  // that lays out its folders again by hand takes a new hold, or a folder made again at a path
  // would be taken for the one met there only where the disk gave it the same inode number.
  void Hold() {
    if (m_Folder != INVALID_HANDLE_VALUE) CloseHandle(m_Folder);
    m_Folder = CreateFileA(Win("held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(m_Folder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(VostChangeOnlyThrough(m_Folder, Win("held").c_str()));
  }
  void TearDown() override {
    VostWalkHeldFoldersByName(FALSE);
    umount2((m_Linux + "/held/sub").c_str(), MNT_DETACH);
    if (m_Folder != INVALID_HANDLE_VALUE) CloseHandle(m_Folder);
    TempFolder::TearDown();
  }
  void Put(const std::string& name, const std::string& bytes) const {
    fs::create_directories(fs::path(m_Linux + "/" + name).parent_path());
    std::ofstream(m_Linux + "/" + name, std::ios::binary) << bytes;
  }
  // Every name below a folder with its bytes, links not followed.
  std::string Listing(const std::string& name) const {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(m_Linux + "/" + name)) {
      listing += entry.path().string() + "\n";
      if (entry.is_regular_file()) {
        std::ifstream file(entry.path(), std::ios::binary);
        listing += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()) + "\n";
      }
    }
    return listing;
  }
  bool CanBindMount() const {
    fs::create_directories(m_Linux + "/mount-from");
    fs::create_directories(m_Linux + "/mount-to");
    const bool can = mount((m_Linux + "/mount-from").c_str(), (m_Linux + "/mount-to").c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (can) umount2((m_Linux + "/mount-to").c_str(), MNT_DETACH);
    return can;
  }

  HANDLE m_Folder = INVALID_HANDLE_VALUE;
};

bool WriteNew(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done = WriteFile(file, "new", 3, &written, nullptr) && written == 3;
  CloseHandle(file);
  return done;
}

TEST_F(HeldFolder, ALinkAMountOrASwappedFolderOnTheWayRefusesEveryChange) {
  const bool canMount = CanBindMount();
  if (!canMount) std::printf("bind mounts refused here: the mount rows are skipped\n");
  const std::string sub = m_Linux + "/held/sub";
  struct Obstacle {
    const char* what;
    std::function<void()> put;
    DWORD error;
    bool needsMount;
  };
  const Obstacle obstacles[] = {
      {"a link to a folder outside", [&] { fs::create_directory_symlink(m_Linux + "/outside", sub); }, ERROR_STOPPED_ON_SYMLINK, false},
      {"a folder outside mounted there",
       [&] {
         fs::create_directory(sub);
         ASSERT_EQ(mount((m_Linux + "/outside").c_str(), sub.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
       },
       ERROR_NOT_SAME_DEVICE, true},
      {"the outside folder renamed in after the first was met",
       [&] { fs::rename(m_Linux + "/outside", sub); }, ERROR_FILE_INVALID, false},
  };
  struct Change {
    const char* what;
    std::function<BOOL()> make;
  };
  const Change changes[] = {
      {"a file written", [&] { return WriteNew(Win("held/sub/f.txt")) ? TRUE : FALSE; }},
      {"a file created", [&] { return WriteNew(Win("held/sub/new.txt")) ? TRUE : FALSE; }},
      {"a folder made", [&] { return CreateDirectoryA(Win("held/sub/made").c_str(), nullptr); }},
      {"a file deleted", [&] { return DeleteFileA(Win("held/sub/f.txt").c_str()); }},
      {"a folder removed", [&] { return RemoveDirectoryA(Win("held/sub/keep").c_str()); }},
      {"a file moved out", [&] { return MoveFileA(Win("held/sub/f.txt").c_str(), Win("held/f.txt").c_str()); }},
      {"a file moved in", [&] { return MoveFileExA(Win("held/in.txt").c_str(), Win("held/sub/f.txt").c_str(), MOVEFILE_REPLACE_EXISTING); }},
      {"attributes set", [&] { return SetFileAttributesA(Win("held/sub/f.txt").c_str(), FILE_ATTRIBUTE_READONLY); }},
  };
  for (const bool walk : {false, true}) {
    VostWalkHeldFoldersByName(walk ? TRUE : FALSE);
    for (const Obstacle& obstacle : obstacles) {
      if (obstacle.needsMount && !canMount) continue;
      for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << (walk ? "walk, " : "openat2, ") << obstacle.what << ", " << change.what);
        umount2(sub.c_str(), MNT_DETACH);
        for (const char* name : {"/held/sub", "/held/away", "/held/f.txt", "/outside"}) fs::remove_all(m_Linux + name);
        Put("held/sub/f.txt", "held f");
        Put("held/in.txt", "in");
        Put("outside/f.txt", "outside f");
        Put("outside/keep/k.txt", "keep");
        Hold();
        // The held folder's own sub is met, then moved away (inside the held folder).
        EXPECT_NE(GetFileAttributesA(Win("held/sub/f.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        fs::rename(sub, m_Linux + "/held/away");
        const std::string outside = Listing("outside");
        obstacle.put();
        const std::string there = Listing("held/sub");
        EXPECT_FALSE(change.make());
        EXPECT_EQ(GetLastError(), obstacle.error);
        EXPECT_EQ(Listing("held/sub"), there);
        umount2(sub.c_str(), MNT_DETACH);
        // Renamed in, it is the folder at held/sub looked at above.
        if (fs::exists(m_Linux + "/outside")) { EXPECT_EQ(Listing("outside"), outside); }
      }
    }
  }
}

// The held folder renamed away and another put at its path: a change by the old path (a name
// found there) lands in the held folder, and the folder now at the path is left as it is.
TEST_F(HeldFolder, ChangesByTheOldPathLandInTheHeldFolderWhereverItWent) {
  for (const bool walk : {false, true}) {
    SCOPED_TRACE(walk ? "walk" : "openat2");
    VostWalkHeldFoldersByName(walk ? TRUE : FALSE);
    fs::rename(m_Linux + "/held", m_Linux + "/moved");
    Put("held/sub/f.txt", "the other folder's f");
    const std::string other = Listing("held");
    EXPECT_TRUE(WriteNew(Win("held/sub/f.txt")));
    EXPECT_TRUE(CreateDirectoryA(Win("held/sub/made").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(m_Linux + "/moved/sub/made"));
    EXPECT_TRUE(DeleteFileA(Win("held/sub/f.txt").c_str()));
    EXPECT_FALSE(fs::exists(m_Linux + "/moved/sub/f.txt"));
    EXPECT_EQ(Listing("held"), other);
    fs::remove_all(m_Linux + "/held");
    fs::rename(m_Linux + "/moved", m_Linux + "/held");
    Put("held/sub/f.txt", "held f");
    fs::remove(m_Linux + "/held/sub/made");
  }
}

TEST_F(HeldFolder, AFolderMountedOverTheHeldOneLeavesItReachableByNoPath) {
  if (!CanBindMount()) GTEST_SKIP() << "bind mounts refused here";
  char path[1024];
  ASSERT_GT(VostGetFinalPathNameByHandleA(m_Folder, path, sizeof path), 0u);
  ASSERT_EQ(mount((m_Linux + "/outside").c_str(), (m_Linux + "/held").c_str(), nullptr, MS_BIND, nullptr), 0);
  EXPECT_FALSE(VostPathLeadsTo(Win("held").c_str(), m_Folder));
  EXPECT_EQ(VostGetFinalPathNameByHandleA(m_Folder, path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  umount2((m_Linux + "/held").c_str(), MNT_DETACH);
  EXPECT_GT(VostGetFinalPathNameByHandleA(m_Folder, path, sizeof path), 0u);
}

}  // namespace
