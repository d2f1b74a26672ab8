// Mounted discs as drive letters: which mounts of the mount table are discs, the letters they
// take, and their files reached through those letters as any other path.
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/Readable.h"

#include "platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class MountedDiscs : public vost::test::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    for (const char* disc : {"cd", "dvd", "disc one", "data"}) {
      mkdir((m_Linux + "/" + disc).c_str(), 0755);
      mkdir((m_Linux + "/" + disc + "/Sub").c_str(), 0755);
      Touch(std::string(disc) + "/Sub/File.TXT", disc);
    }
  }
  void TearDown() override {
    VostSetMountTable(nullptr);
    TempFolder::TearDown();
  }

  // Points the drives at a mount table holding `lines`, "@" standing for the temporary folder.
  void MountTable(const std::string& lines) const {
    std::string text;
    for (char c : lines) text += c == '@' ? m_Linux : std::string(1, c);
    Touch("mounts", text);
    VostSetMountTable((m_Linux + "/mounts").c_str());
  }

  // What a drive holds: the name of the folder whose file its letter reaches, "(no drive)", or
  // "(unreadable)" for a disc whose file cannot be read.
  static std::string DriveHolds(char letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    if (type == DRIVE_NO_ROOT_DIR) return "(no drive)";
    EXPECT_EQ(type, DRIVE_CDROM) << root;
    // Any case reaches the disc's names, as on drive Z.
    HANDLE file = CreateFileA((root + "sub\\file.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(unreadable)";
    char text[32] = {};
    DWORD done = 0;
    EXPECT_TRUE(ReadFile(file, text, sizeof text - 1, &done, nullptr));
    CloseHandle(file);
    return text;
  }
};

TEST_F(MountedDiscs, IsoAndUdfMountsAreDiscsLetteredInTheOrderOfTheirMountPoints) {
  struct Case {
    const char* what;
    std::string table;  // null: no table file at all
    std::map<char, std::string> drives;  // D: to F:; a letter left out has no drive
  };
  const Case cases[] = {
      {"a CD", "/dev/sr0 @/cd iso9660 ro,relatime 0 0\n", {{'D', "cd"}}},
      {"a DVD", "/dev/sr1 @/dvd udf ro 0 0\n", {{'D', "dvd"}}},
      {"other file systems", "/dev/sda1 / ext4 rw 0 0\ntmpfs @/data tmpfs rw 0 0\n/dev/sdb1 @/cd vfat rw 0 0\n"
                             "isofs @/dvd fuse.fuseiso ro 0 0\nproc /proc proc rw 0 0\n", {}},
      {"byte order of the mount points, not the table's",
       "/dev/sr1 @/dvd udf ro 0 0\n/dev/sda1 @/data ext4 rw 0 0\n/dev/sr0 @/cd iso9660 ro 0 0\n",
       {{'D', "cd"}, {'E', "dvd"}}},
      {"a blank in the mount point", "/dev/sr0 @/disc\\040one iso9660 ro 0 0\n", {{'D', "disc one"}}},
      {"a mount on the same point hides the disc", "/dev/sr0 @/cd iso9660 ro 0 0\ntmpfs @/cd tmpfs rw 0 0\n", {}},
      {"a disc mounted on a folder gone since", "/dev/sr0 @/gone iso9660 ro 0 0\n/dev/sr1 @/dvd udf ro 0 0\n",
       {{'D', "dvd"}, {'E', "(unreadable)"}}},
      {"lines too short or not a path", "/dev/sr0\n/dev/sr0 @/cd\n/dev/sr1 dvd udf ro 0 0\n", {}},
      {"an empty table", "", {}},
  };
  for (const Case& c : cases) {
    MountTable(c.table);
    for (char letter = 'D'; letter <= 'F'; ++letter) {
      const auto expected = c.drives.find(letter);
      EXPECT_EQ(DriveHolds(letter), expected == c.drives.end() ? "(no drive)" : expected->second) << c.what << ", " << letter;
    }
    EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED) << c.what;
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_NO_ROOT_DIR) << c.what;
  }
  VostSetMountTable((m_Linux + "/no such table").c_str());
  for (char letter = 'A'; letter <= 'Y'; ++letter) EXPECT_EQ(DriveHolds(letter), "(no drive)") << "no table, " << letter;
  EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED) << "the current folder's drive";
}

// The letter stands for the mount point: names below it are found, listed and shown as Linux
// paths; ".." never leaves the disc; the current folder may be on it; a disc ejected takes its
// letter with it.
TEST_F(MountedDiscs, ADiscsLetterIsItsMountPoint) {
  MountTable("/dev/sr0 @/cd iso9660 ro 0 0\n");
  EXPECT_EQ(GetFileAttributesA("d:/SUB/file.txt") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(GetFileAttributesA("D:\\..\\..\\sub") & FILE_ATTRIBUTE_DIRECTORY, 0u) << "the disc's own folder";
  EXPECT_EQ(GetFileAttributesA("D:\\missing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("D:\\Sub\\*.txt", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "File.TXT");
  FindClose(find);
  EXPECT_EQ(VostReadablePath("D:\\Sub\\File.TXT"), m_Linux + "/cd/Sub/File.TXT");
  EXPECT_EQ(VostReadablePath("E:\\Sub\\File.TXT"), "E:\\Sub\\File.TXT") << "no disc there";
  char before[MAX_PATH];
  ASSERT_LT(GetCurrentDirectoryA(MAX_PATH, before), DWORD(MAX_PATH));
  ASSERT_TRUE(SetCurrentDirectoryA("D:\\sub"));
  EXPECT_NE(GetFileAttributesA("file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_CDROM) << "the current folder's drive";
  ASSERT_TRUE(SetCurrentDirectoryA(before));
  // A mount point's name is shown in the program's Shift-JIS, as every name on disk.
  const std::string utf8 = "\xE8\xA1\xA8\xE7\xA4\xBA";  // "表示", whose first second byte is 0x5C
  mkdir((m_Linux + "/" + utf8).c_str(), 0755);
  Touch(utf8 + "/a.txt");
  MountTable("/dev/sr0 @/" + utf8 + " udf ro 0 0\n");
  EXPECT_EQ(VostReadablePath("D:\\A.TXT"), m_Linux + "/\x95\x5C\x8E\xA6/A.TXT");
  EXPECT_NE(GetFileAttributesA("D:\\A.TXT"), INVALID_FILE_ATTRIBUTES);
  MountTable("");
  EXPECT_EQ(GetFileAttributesA("D:\\Sub\\File.TXT"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
