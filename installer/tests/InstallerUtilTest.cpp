// The installer's path and shell utilities, the registry reader, file enumeration and the
// install record file's format.
#include "installer/EnumFilename.h"
#include "installer/InstallRecord.h"
#include "installer/InstallerUtil.h"
#include "installer/Registory.h"
#include "installer/tests/InstallerFixture.h"
#include "testsupport/TrailByteNames.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/kernel/VersionControl.h"
#include "sdk/base/util/StringUtil.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VostGameSDK4th;
using namespace VostGameSDK4th::Installer;
using Base::Auxiliary::InstallRecord;

// The base is matched as a prefix without regard to case, and the one separator after it is
// dropped whether or not the base carries it. A path outside the base, equal to it or set against
// an empty base gives an empty string. In the last case the 7 characters of "C:\Game" match, the
// next character ("s") is dropped as if it were the separator, and "\a" remains.
TEST(InstallerUtil, RelativePathsAndDriveRoots) {
  struct Case {
    const char* path;
    const char* base;
    const char* relative;
  };
  for (const Case& c : {Case{"C:\\Game\\data\\a.pak", "c:\\game", "data\\a.pak"},
                        Case{"C:\\Game\\data\\a.pak", "C:\\Game\\", "data\\a.pak"},
                        Case{"D:\\x", "C:\\Game", ""},
                        Case{"C:\\Gam", "C:\\Game", ""},
                        Case{"C:\\Game", "C:\\Game", ""},
                        Case{"C:\\x", "", ""},
                        Case{"C:\\Games\\a", "C:\\Game", "\\a"}})  // a plain prefix test
    EXPECT_EQ(GetRelativePath(c.path, c.base), c.relative) << c.path << " against " << c.base;
  // The root keeps its backslash. Network and relative paths have no drive letter and give an
  // empty string.
  EXPECT_EQ(GetDriveRoot("C:\\Game\\x"), "C:\\");
  EXPECT_EQ(GetDriveRoot("Z:\\"), "Z:\\");
  EXPECT_EQ(GetDriveRoot("\\\\server\\share\\x"), "");
  EXPECT_EQ(GetDriveRoot("data\\x"), "");
}

// The installer's command line as setup and the elevated re-launch write it: every folder,
// whatever character its names end in (a second byte 0x5C, a backslash of its own, a
// separator), is read back byte for byte.
TEST(InstallerUtil, QuotedArgumentsAreReadBackByteForByte) {
  std::vector<std::string> values = {"installer", "f"};
  // Each form is tried bare, below a folder, with a closing backslash and with a space inside. The
  // last two matter most: a space forces quoting, and a backslash right before the closing quote
  // would escape that quote if it were not doubled.
  for (const std::string& character : vost::test::TrailByteCharacters())
    for (const std::string& name : vost::test::TrailByteNames(character))
      for (const std::string& form : {vost::kernel::Cp932OfArgument(name), vost::kernel::Cp932OfDiskName(name)})
        for (const std::string& value : {form, "Z:\\x\\" + form, "Z:\\x\\" + form + "\\", form + " " + form})
          values.push_back(value);
  EXPECT_EQ(vost::kernel::SplitCommandLine(Base::Auxiliary::QuoteArguments(values)), values);
}

// Two functions share this name, so both calls are qualified: the installer's and the global one
// keep different tables. Version 6.1, for example, is 11 for the installer but 12 for the game.
// Pairs the tables don't know, such as 5.3 on NT, get the same codes as 10.0.
TEST(InstallerUtil, VersionCodesFollowThisProgramsTable) {
  struct Case {
    DWORD major, minor, platform;
    int installer, game;
  };
  for (const Case& c : {Case{10, 0, VER_PLATFORM_WIN32_NT, 12, 13}, Case{6, 0, VER_PLATFORM_WIN32_NT, 11, 11},
                        Case{6, 1, VER_PLATFORM_WIN32_NT, 11, 12}, Case{6, 3, VER_PLATFORM_WIN32_NT, 11, 13},
                        Case{5, 1, VER_PLATFORM_WIN32_NT, 9, 9}, Case{5, 3, VER_PLATFORM_WIN32_NT, 12, 13},
                        Case{4, 90, VER_PLATFORM_WIN32_WINDOWS, 6, 6}, Case{5, 0, VER_PLATFORM_WIN32_WINDOWS, 12, 13}}) {
    const VostWindowsVersion version{c.major, c.minor, 1000, c.platform, 0};
    VostPinWindowsVersion(&version);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int servicePack = -1;
    EXPECT_EQ(Installer::GetOSVersionCode(servicePack), c.installer) << c.major << "." << c.minor;
    EXPECT_EQ(servicePack, 0);
    EXPECT_EQ(::GetOSVersionCode(servicePack), c.game) << c.major << "." << c.minor;
  }
  // Clears the pin so the last row's version does not carry over into later tests. The loop uses
  // EXPECT, not ASSERT, so a mismatch cannot return before this line.
  VostPinWindowsVersion(nullptr);
}

// m_Windows and m_Linux name the same folder in the two path notations; Write, Read and Win take
// paths relative to it.
class InstallerFolders : public vost::test::InstallerFixture {};

TEST_F(InstallerFolders, DesktopComesFromTheRegistry) {
  EXPECT_EQ(GetDesktopPath(), m_Windows + "\\desktop");
  Base::File::CRegistory registry;
  EXPECT_FALSE(registry.Open("Software\\Nothing\\Here"));
  // A non-empty start value shows that a failed read clears the string instead of leaving it
  // alone.
  std::string value = "x";
  EXPECT_FALSE(registry.GetString("Desktop", value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(registry.Open("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
  DWORD size = 0;
  EXPECT_EQ(registry.GetValueSize("Desktop", size), static_cast<DWORD>(REG_SZ));
  // The size counts the terminating NUL: sizeof of the literal is 9, eight characters and the NUL.
  EXPECT_EQ(size, m_Windows.size() + sizeof("\\desktop"));
  // A missing value reports type 0 and also resets the size, which still holds the previous result
  // here.
  EXPECT_EQ(registry.GetValueSize("Nothing", size), 0u);
  EXPECT_EQ(size, 0u);
}

TEST_F(InstallerFolders, ShortcutIsAValidExecutableDesktopEntry) {
  // Names on disk are UTF-8 while the installer's functions take CP932, so the test converts
  // wherever it touches the disk directly.
  Write("game/" + vost::kernel::Cp932ToUtf8OrRaw("ゲーム 本体") + "/velmora", "#!/bin/sh\n");
  const std::string link = m_Windows + "\\desktop\\sub\\ヴェルモーラ.desktop";
  EXPECT_TRUE(CreateShortcut(m_Windows + "\\game\\ゲーム 本体\\velmora", link));
  struct stat info;
  const std::string saved = m_Linux + "/desktop/sub/" + vost::kernel::Cp932ToUtf8OrRaw("ヴェルモーラ") + ".desktop";
  ASSERT_EQ(stat(saved.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  // Needs desktop-file-validate on the machine; without it the shell returns non-zero and the test
  // fails.
  EXPECT_EQ(std::system(("desktop-file-validate '" + saved + "' >&2").c_str()), 0);
}

// A link in a shortcut's place, to a file or to nothing, is never written through: the file it
// leads to stays as it was (not made executable), nothing is made where it leads, and it stays.
TEST_F(InstallerFolders, AShortcutIsNeverWrittenThroughALink) {
  Write("game/velmora", "#!/bin/sh\n");
  Write("outside/file.txt", "outside");
  for (const char* target : {"file.txt", "nothing.txt"}) {
    SCOPED_TRACE(target);
    const std::string place = m_Linux + "/desktop/Velmora.desktop";
    ASSERT_EQ(symlink((m_Linux + "/outside/" + target).c_str(), place.c_str()), 0);
    CreateShortcut(Win("game/velmora"), Win("desktop/Velmora.desktop"));
    struct stat info;
    // lstat looks at the link itself, where stat would report on its target.
    EXPECT_TRUE(lstat(place.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_EQ(Read("outside/file.txt"), "outside");
    ASSERT_EQ(stat((m_Linux + "/outside/file.txt").c_str(), &info), 0);
    EXPECT_FALSE(info.st_mode & S_IXUSR);
    EXPECT_FALSE(ExistsOnDisk("outside/nothing.txt"));
    // Removes the link, not its target; otherwise the second symlink call would fail because the
    // name is taken.
    std::remove(place.c_str());
  }
}

// A tree goes whole, hidden files and empty folders too; a link to a folder elsewhere is never
// followed: what it leads to stays, and so do the link and the folders that hold it.
TEST_F(InstallerFolders, DeleteTreeNeverFollowsALinkOut) {
  Write("game/tree/a.txt", "a");
  Write("game/tree/deep/er/b.txt", "b");
  mkdir((m_Linux + "/game/tree/empty").c_str(), 0755);
  SetFileAttributesA(Win("game/tree/a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  Write("game/one.txt", "one");
  EXPECT_TRUE(DeleteTree(Win("game/tree")));
  EXPECT_TRUE(DeleteTree(Win("game/one.txt")));
  // A path that does not exist counts as deleted.
  EXPECT_TRUE(DeleteTree(Win("game/missing")));
  EXPECT_FALSE(ExistsOnDisk("game/tree"));
  EXPECT_FALSE(ExistsOnDisk("game/one.txt"));

  Write("elsewhere/keep.txt", "keep");
  Write("game/linked/own.txt", "own");
  ASSERT_EQ(symlink((m_Linux + "/elsewhere").c_str(), (m_Linux + "/game/linked/out").c_str()), 0);
  // False because the link keeps its folder from going, yet the ordinary file beside it is still
  // removed.
  EXPECT_FALSE(DeleteTree(Win("game/linked")));
  EXPECT_EQ(Read("elsewhere/keep.txt"), "keep");
  EXPECT_FALSE(ExistsOnDisk("game/linked/own.txt"));
  EXPECT_TRUE(ExistsOnDisk("game/linked/out"));
}

TEST_F(InstallerFolders, EnumerationListsFilesDepthFirst) {
  Write("source/a", "1");
  Write("source/sub/b", "2");
  Write("source/docs/c.txt", "3");
  Write("source/d.txt", "4");
  mkdir((m_Linux + "/source/empty").c_str(), 0755);
  Base::File::CEnumFilename files;
  // All three spellings must give the same backslash names: a folder's own files first, in name
  // order, then its subfolders. The empty folder adds nothing, and "*.*" also matches names
  // without a dot.
  for (const std::string& folder : {m_Windows + "\\source", m_Windows + "\\source\\", m_Windows + "/source"}) {
    files.Enumerate(folder, "*.*", true);
    // The same object is reused, so a count of 4 on each pass shows that Enumerate replaces the
    // earlier list.
    ASSERT_EQ(files.GetCount(), 4) << folder;
    EXPECT_EQ(files.GetName(0), m_Windows + "\\source\\a");
    EXPECT_EQ(files.GetName(1), m_Windows + "\\source\\d.txt");
    EXPECT_EQ(files.GetName(2), m_Windows + "\\source\\docs\\c.txt");
    EXPECT_EQ(files.GetName(3), m_Windows + "\\source\\sub\\b");
  }
  files.Enumerate(m_Windows + "\\source", "*.txt", true);  // "docs" does not match: not entered
  ASSERT_EQ(files.GetCount(), 1);
  EXPECT_EQ(files.GetName(0), m_Windows + "\\source\\d.txt");
  files.Enumerate(m_Windows + "\\missing", "*.*", true);
  EXPECT_EQ(files.GetCount(), 0);
}

TEST_F(InstallerFolders, RecordFileReadsWholeRecordsOnly) {
  const std::string path = Win("records.reg");
  {
    Base::File::CFileWin32 file;
    ASSERT_TRUE(file.Create(true, path));
    EXPECT_TRUE(Base::Auxiliary::WriteInstallRecords(
        file, {InstallRecord{"A", "Z:\\a", "Z:\\a\\a.exe", "Z:\\a\\u.exe", true}, InstallRecord{"B", "", "", "", false}}));
  }
  std::string bytes = Read("records.reg");
  // A 4-byte little-endian count, then 1044 bytes per record: four 260-byte strings (1040) and a
  // 4-byte flag.
  ASSERT_EQ(bytes.size(), 4 + 2 * 1044u);
  // The lengths are given because a plain literal would end at its first NUL.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4, 2), std::string("A\0", 2));
  EXPECT_EQ(bytes.substr(4 + 260, 5), std::string("Z:\\a\0", 5));
  EXPECT_EQ(bytes.substr(4 + 1040, 4), std::string("\1\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4 + 1044 + 1040, 4), std::string("\0\0\0\0", 4));

  // A count beyond the records there, and a name filling its whole field without NUL.
  bytes[0] = 9;
  std::fill(bytes.begin() + 4, bytes.begin() + 4 + 260, 'n');
  // Cutting 10 bytes leaves the second record 1034 of its 1044 bytes, so only the first is
  // returned, despite the count of 9.
  Write("records.reg", bytes.substr(0, bytes.size() - 10));
  Base::File::CFileWin32 file;
  ASSERT_TRUE(file.Create(false, path));
  std::vector<InstallRecord> records;
  ASSERT_TRUE(Base::Auxiliary::ReadInstallRecords(file, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, std::string(260, 'n'));
  EXPECT_EQ(records[0].installDirectory, "Z:\\a");
  EXPECT_TRUE(records[0].flag);
  // A 260-character name can be read but not written back, as it leaves no room for the NUL.
  EXPECT_FALSE(Base::Auxiliary::FitsRecord(records[0]));
  file.Close();
  Write("records.reg", "\1\0");
  ASSERT_TRUE(file.Create(false, path));
  EXPECT_FALSE(Base::Auxiliary::ReadInstallRecords(file, records));  // the count itself is cut
}

}  // namespace
