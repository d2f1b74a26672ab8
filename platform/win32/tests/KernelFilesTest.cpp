#include "platform/win32/Windows.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/Text.h"

#include "testsupport/DiskNames.h"
#include "platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class KernelFiles : public vost::test::TempFolder {
 protected:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Each entry's name as the search lists it, and as VostFoundNameForPerson shows it.
  Entries FindShown(const std::string& pattern) const {
    Entries entries;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(Win(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
      char shown[MAX_PATH] = {};
      const DWORD length = VostFoundNameForPerson(find, shown, sizeof shown);
      entries.emplace_back(data.cFileName, std::string(shown, length));
    } while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    return entries;
  }
  std::vector<std::string> Find(const std::string& pattern) const {
    std::vector<std::string> names;
    for (const auto& entry : FindShown(pattern)) names.push_back(entry.first);
    return names;
  }
};

// Names a person gives folders, and a backslash inside a name: each path reaches the file the disk
// path names, and comes back as it was.
TEST_F(KernelFiles, DiskPathsCrossToTheProgramAndBackByteForByte) {
  std::vector<std::string> names = vost::test::DiskNames();
  names.push_back("a\\b");
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string folder = m_Linux + "/" + name, disk = folder + "/" + name + ".bin";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string program = VostProgramPath(disk);
    EXPECT_EQ(program.rfind("Z:\\", 0), 0u);
    EXPECT_EQ(VostDiskPath(program), disk);
    HANDLE file = CreateFileA(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(disk, error), 1u) << "the file is not where the disk path names it";
    // A relative path stays relative, each way.
    const std::string relative = "sub/" + name;
    EXPECT_EQ(VostDiskPath(VostProgramPath(relative)), relative);
    EXPECT_EQ(VostProgramPath(relative).rfind("sub\\", 0), 0u);
    // One name crosses alone as in a path.
    std::string alone;
    EXPECT_TRUE(VostDiskName(VostProgramPath(name), alone));
    EXPECT_EQ(alone, name);
  }
  // Bytes that are not Shift-JIS (from an archive, say) name nothing on disk.
  for (const char* stored : {"a\xFF", "\x81", "\x80"}) {
    std::string disk = "kept";
    EXPECT_FALSE(VostDiskName(stored, disk)) << stored;
  }
  // Nothing was written beside the named folders.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Linux), {}), std::ssize(names));
}

// A path the program shows is the disk's path, whether it shows the program's path itself
// (relative, or full on its drive) or the path a person reads (VostReadablePath, whose escapes
// "\xNN" it undoes); a backslash and "\x41" as a name's own characters come back as they were.
TEST(DiskPathOfShown, AShownPathIsTheDisksPath) {
  std::vector<std::string> names = vost::test::DiskNames();
  names.insert(names.end(), {"a\\b", "\\x41"});
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string relative = "scenes/" + name + "/a.nut", full = "/home/me/" + relative;
    EXPECT_EQ(relative, VostDiskPathOfShown(VostProgramPath(relative)));
    EXPECT_EQ(full, VostDiskPathOfShown(VostProgramPath(full)));
    EXPECT_EQ(full, VostDiskPathOfShown(VostReadablePath(VostProgramPath(full))));
  }
}

TEST_F(KernelFiles, WriteReadSeekAndSize) {
  HANDLE file = CreateFileA(Win("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);
  EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
  char text[16] = {};
  ASSERT_TRUE(ReadFile(file, text, sizeof text, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(text, "world");
  EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  ASSERT_TRUE(ReadFile(file, text, 0, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Every way of moving the pointer, from the middle of an 11-byte file: where it lands, or the
// error with the pointer left where it was.
TEST_F(KernelFiles, FilePointerMovesFromEachOriginAndRefusesToGoBeforeTheStart) {
  HANDLE file = CreateFileA(Win("seek.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  struct Case {
    LONG distance;
    DWORD method;
    DWORD position;  // INVALID_SET_FILE_POINTER: refused
  } cases[] = {
      {0, FILE_CURRENT, 4},  {3, FILE_CURRENT, 7},   {-4, FILE_CURRENT, 0}, {-5, FILE_CURRENT, INVALID_SET_FILE_POINTER},
      {0, FILE_BEGIN, 0},    {9, FILE_BEGIN, 9},     {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER},
      {0, FILE_END, 11},     {5, FILE_END, 16},      {-11, FILE_END, 0},    {-12, FILE_END, INVALID_SET_FILE_POINTER},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(SetFilePointer(file, c.distance, nullptr, c.method), c.position) << c.distance << " " << c.method;
    if (c.position == INVALID_SET_FILE_POINTER) {
      EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK) << c.distance << " " << c.method;
      EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 4u) << c.distance << " " << c.method;
    } else {
      EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    }
  }
  // Past 4 GiB through the high part, and back by a negative 64-bit distance.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_CURRENT), 6u);
  EXPECT_EQ(high, 1);
  LARGE_INTEGER back, now;
  back.QuadPart = -(LONGLONG(1) << 32);
  ASSERT_TRUE(SetFilePointerEx(file, back, &now, FILE_CURRENT));
  EXPECT_EQ(now.QuadPart, 6);
  CloseHandle(file);
}

TEST_F(KernelFiles, DispositionsAndTheirErrors) {
  struct Case {
    DWORD disposition;
    bool existsBefore;
    bool opens;
    DWORD error;
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS},        {CREATE_NEW, true, false, ERROR_FILE_EXISTS},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS},     {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS},       {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
  };
  for (const Case& c : cases) {
    DeleteFileA(Win("f.txt").c_str());  // whatever case the last case created
    if (c.existsBefore) Touch("f.txt");
    HANDLE file = CreateFileA(Win("F.TXT").c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.existsBefore;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.existsBefore;
    if (file == INVALID_HANDLE_VALUE) continue;
    // Only CREATE_ALWAYS empties a file that was there, also under the exclusive share mode.
    EXPECT_EQ(GetFileSize(file, nullptr), c.existsBefore && c.disposition != CREATE_ALWAYS ? 1u : 0u) << c.disposition;
    CloseHandle(file);
  }
  // A missing folder on the way is a path error; a folder is not a file.
  EXPECT_EQ(CreateFileA(Win("none\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFileA(m_Windows.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFileA("C:\\windows\\x.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(KernelFiles, ComponentsMatchWithoutCaseAndBothSeparators) {
  mkdir((m_Linux + "/Data").c_str(), 0755);
  mkdir((m_Linux + "/Data/Sub").c_str(), 0755);
  Touch("Data/Sub/Init.INI", "abc");
  for (const char* name : {"data\\sub\\init.ini", "DATA/SUB/INIT.INI", "Data\\Sub/Init.INI", "data\\.\\x\\..\\sub\\init.ini"}) {
    HANDLE file = CreateFileA(Win(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetFileSize(file, nullptr), 3u);
    CloseHandle(file);
  }
  // A name created after the folder was listed is found too, in any case.
  Touch("Data/Sub/Later.txt");
  EXPECT_NE(GetFileAttributesA(Win("data\\sub\\LATER.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(Win("data\\sub\\missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Misses under folders that are not there, whatever case the folders above them are in.
  const std::pair<const char*, DWORD> misses[] = {
      {"data\\nope\\missing.txt", ERROR_PATH_NOT_FOUND},    {"Data\\Sub\\nope\\missing.txt", ERROR_PATH_NOT_FOUND},
      {"DATA\\SUB\\nope\\x\\y.txt", ERROR_PATH_NOT_FOUND}, {"nope\\data\\sub\\init.ini", ERROR_PATH_NOT_FOUND},
      {"Data\\Sub\\nope.txt", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& [name, error] : misses) {
    EXPECT_EQ(GetFileAttributesA(Win(name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_EQ(GetLastError(), error) << name;
  }
  // A folder spelled as on disk above one that is not, and the other way round.
  mkdir((m_Linux + "/Data/Sub/Deep").c_str(), 0755);
  Touch("Data/Sub/Deep/File.txt", "abcd");
  for (const char* name : {"Data\\Sub\\DEEP\\file.TXT", "data\\sub\\Deep\\File.txt", "DATA\\Sub\\deep\\FILE.txt"}) {
    HANDLE file = CreateFileA(Win(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    EXPECT_EQ(GetFileSize(file, nullptr), 4u) << name;
    CloseHandle(file);
  }
  EXPECT_EQ(GetFileAttributesA(Win("DATA").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // The folders as spelled on disk and only the last name in another case; a name written after
  // the listing, and one removed since, are seen as they are now.
  EXPECT_NE(GetFileAttributesA(Win("Data\\Sub\\INIT.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  Touch("Data/Sub/Newer.txt");
  EXPECT_NE(GetFileAttributesA(Win("Data\\Sub\\NEWER.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(unlink((m_Linux + "/Data/Sub/Newer.txt").c_str()), 0);
  EXPECT_EQ(GetFileAttributesA(Win("Data\\Sub\\NEWER.TXT").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA(Win("Data\\Sub\\Missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Each change made through the file calls is seen at once by a lookup in another case, within
// the clock's resolution of the change (the folder's cached listing follows this process's own
// changes), and a search by a name without wildcards finds the entry as it is spelled on disk.
TEST_F(KernelFiles, OwnChangesAreSeenAtOnceInAnyCase) {
  mkdir((m_Linux + "/Data").c_str(), 0755);
  Touch("Data/Old.txt");
  struct Step {
    const char* what;
    std::function<BOOL()> change;
    const char* present;  // looked up after the change, or none
    const char* absent;
  };
  auto win = [this](const char* name) { return Win(name); };
  const Step steps[] = {
      {"create",
       [&] {
         HANDLE file = CreateFileA(win("data\\New.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
         return file != INVALID_HANDLE_VALUE && CloseHandle(file);
       },
       "DATA\\NEW.TXT", nullptr},
      {"rename", [&] { return MoveFileA(win("data\\new.txt").c_str(), win("DATA\\Moved.txt").c_str()); }, "data\\MOVED.txt",
       "Data\\new.TXT"},
      {"new case", [&] { return MoveFileA(win("data\\moved.txt").c_str(), win("data\\MOVED.TXT").c_str()); }, "Data\\moved.txt",
       nullptr},
      {"delete", [&] { return DeleteFileA(win("data\\Moved.Txt").c_str()); }, nullptr, "DATA\\MOVED.TXT"},
      {"make folder", [&] { return CreateDirectoryA(win("data\\Sub").c_str(), nullptr); }, "DATA\\SUB", nullptr},
      {"remove folder", [&] { return RemoveDirectoryA(win("data\\SUB").c_str()); }, nullptr, "Data\\Sub"},
      {"copy", [&] { return CopyFileA(win("data\\old.txt").c_str(), win("data\\Copy.txt").c_str(), TRUE); }, "DATA\\COPY.TXT",
       nullptr},
      {"move out", [&] { return MoveFileA(win("data\\copy.txt").c_str(), win("Other.txt").c_str()); }, "OTHER.TXT",
       "data\\COPY.txt"},
  };
  EXPECT_NE(GetFileAttributesA(Win("DATA\\OLD.TXT").c_str()), INVALID_FILE_ATTRIBUTES);  // the listing is read
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.change());
    if (step.present) {
      EXPECT_NE(GetFileAttributesA(Win(step.present).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    if (step.absent) {
      EXPECT_EQ(GetFileAttributesA(Win(step.absent).c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
  EXPECT_EQ(Find("data\\MOVED.TXT"), std::vector<std::string>{});
  EXPECT_EQ(Find("data\\OLD.TXT"), std::vector<std::string>{"Old.txt"});
  EXPECT_EQ(Find("other.TXT"), std::vector<std::string>{"Other.txt"});
}

TEST_F(KernelFiles, ShiftJisNamesAreUtf8OnDisk) {
  // "表示.txt": the first character's second byte is 0x5C, the path separator's value.
  const std::string sjis = "\x95\x5C\x8E\xA6.txt";
  HANDLE file = CreateFileA(Win(sjis).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  struct stat info;
  EXPECT_EQ(stat((m_Linux + "/\xE8\xA1\xA8\xE7\xA4\xBA.txt").c_str(), &info), 0);
  EXPECT_EQ(Find("*.txt"), std::vector<std::string>{sjis});
  ASSERT_TRUE(CreateDirectoryA(Win("\x83\x5C\x83\x74\x83\x67").c_str(), nullptr));  // "ソフト", 0x5C again
  EXPECT_EQ(GetFileAttributesA(Win("\x83\x5C\x83\x74\x83\x67").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

// The user's folder as the shell gives it (here $XDG_DATA_HOME), at any length and whatever its
// names hold: the Shift-JIS path reaches that folder as it is on disk, never a sibling spelled
// another way, and never a cut path.
TEST_F(KernelFiles, UserFoldersOfEveryNameAndLengthAreReachedAsTheyAre) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  std::string deep;
  for (char name = 'a'; deep.size() < 300; ++name) deep += "/" + std::string(60, name);
  const std::string names[] = {
      "\xE3\x83\x9B\xE3\x83\xBC\xE3\x83\xA0",  // "ホーム": spelled in Shift-JIS
      "jos\xC3\xA9",                            // "josé": not
      "\xC3\xA9\xF0\x9F\x98\x80\xC3\xBC",         // "é😀ü"
      "\xC2\xA5",                               // "¥", which Shift-JIS spells as the backslash
      "\xEE\x80\x80\xEE\x81\x80",                   // private-use characters, as the carried bytes are
      "bad\xFF\x80",                            // bytes that are not UTF-8
      "long" + deep,
  };
  LPMALLOC allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string folder = m_Linux + "/" + name;
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
    char shortBuffer[MAX_PATH];
    const BOOL fits = SHGetPathFromIDListA(list, shortBuffer);
    std::string windows(VostGetPathFromIDListA(list, nullptr, 0), '\0');
    ASSERT_EQ(VostGetPathFromIDListA(list, windows.data(), static_cast<DWORD>(windows.size())), windows.size() - 1);
    windows.pop_back();
    allocator->Free(list);
    EXPECT_EQ(fits != FALSE, windows.size() < MAX_PATH);  // never a cut path
    if (fits) {
      EXPECT_EQ(windows, shortBuffer);
    }
    HANDLE file = CreateFileA((windows + "\\cfg.sav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat info;
    EXPECT_EQ(stat((folder + "/cfg.sav").c_str(), &info), 0);
    EXPECT_EQ(GetFileAttributesA((windows + "\\CFG.SAV").c_str()), FILE_ATTRIBUTE_NORMAL);
    char final[1024];
    EXPECT_EQ(VostGetFinalPathNameA((windows + "\\cfg.sav").c_str(), final, sizeof final), windows.size() + 8);
    EXPECT_EQ(final, windows + "\\cfg.sav");
  }
  allocator->Release();
  // Nothing was written beside the folders.
  std::vector<std::string> made;
  for (const std::string& name : names) made.push_back(name.substr(0, name.find('/')));
  std::sort(made.begin(), made.end());
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(m_Linux)) found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, made);
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// Nothing waits: a FIFO in a file's place (which a plain open waits on for a writer or a reader)
// is refused at once.
TEST_F(KernelFiles, FifosAreRefusedAndNothingWaits) {
  ASSERT_EQ(mkfifo((m_Linux + "/cfg.sav").c_str(), 0644), 0);
  struct Case {
    std::string path;
    DWORD access, disposition;
  } cases[] = {
      {Win("cfg.sav"), GENERIC_READ, OPEN_EXISTING},
      {Win("cfg.sav"), GENERIC_WRITE, OPEN_ALWAYS},
      {Win("cfg.sav"), GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.access) + " " + std::to_string(c.disposition));
    auto opening = std::async(std::launch::async, [&c] {
      HANDLE file = CreateFileA(c.path.c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
      const DWORD error = GetLastError();
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      return std::make_pair(file == INVALID_HANDLE_VALUE, error);
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening the FIFO's both ends lets the waiting open go on.
      const int release = open((m_Linux + "/cfg.sav").c_str(), O_RDWR);
      opening.wait();
      close(release);
      ADD_FAILURE() << "the open waited";
      continue;
    }
    const auto [refused, error] = opening.get();
    EXPECT_TRUE(refused);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  }
  struct stat info;
  ASSERT_EQ(lstat((m_Linux + "/cfg.sav").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));  // left as it was
}

// A folder opens only with backup semantics; opened so without sharing it refuses every other
// such open, by whatever path (a link, another spelling), until it is closed; shared opens are
// never refused.
TEST_F(KernelFiles, AFolderOpenedWithoutSharingRefusesAnotherSuchOpen) {
  ASSERT_EQ(mkdir((m_Linux + "/game").c_str(), 0755), 0);
  ASSERT_EQ(symlink("game", (m_Linux + "/alias").c_str()), 0);
  auto open = [](const std::string& path, DWORD share, DWORD flags) {
    HANDLE folder = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    const DWORD error = folder == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    return error;
  };
  EXPECT_EQ(open(Win("game"), 0, 0), ERROR_ACCESS_DENIED);
  HANDLE held = CreateFileA(Win("game").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Case {
    std::string path;
    DWORD share;
    DWORD error;
  };
  for (const Case& c : {Case{Win("game"), 0, ERROR_SHARING_VIOLATION}, Case{Win("ALIAS"), 0, ERROR_SHARING_VIOLATION},
                        Case{m_Linux + "/game/", 0, ERROR_SHARING_VIOLATION}, Case{Win("game"), FILE_SHARE_READ, ERROR_SUCCESS}}) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.share));
    EXPECT_EQ(open(c.path, c.share, FILE_FLAG_BACKUP_SEMANTICS), c.error);
  }
  CloseHandle(held);
  EXPECT_EQ(open(Win("alias"), 0, FILE_FLAG_BACKUP_SEMANTICS), ERROR_SUCCESS);
}

TEST_F(KernelFiles, FindUsesWindowsWildcardsInAStableOrder) {
  for (const char* name : {"b.TXT", "a.txt", "C.bmp", "readme", "x.tar.gz"}) Touch(name);
  mkdir((m_Linux + "/dir").c_str(), 0755);
  using Names = std::vector<std::string>;
  EXPECT_EQ(Find("*.*"), (Names{".", "..", "a.txt", "b.TXT", "C.bmp", "dir", "readme", "x.tar.gz"}));
  EXPECT_EQ(Find("*.txt"), (Names{"a.txt", "b.TXT"}));
  EXPECT_EQ(Find("?.*"), (Names{"..", "a.txt", "b.TXT", "C.bmp", "x.tar.gz"}));
  EXPECT_EQ(Find("*.gz"), (Names{"x.tar.gz"}));
  EXPECT_EQ(Find("*."), (Names{".", "..", "dir", "readme"}));
  EXPECT_EQ(Find("README"), (Names{"readme"}));
  EXPECT_TRUE(Find("*.wav").empty());
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA(Win("nowhere\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A name with no Shift-JIS form is listed with "?" for what cannot be written, never left out,
// and can be shown whole; what is neither a file nor a folder says so.
TEST_F(KernelFiles, FindListsEveryEntryAsItCanBeNamed) {
  Touch("\xF0\x9F\x98\x80.txt");      // an emoji
  Touch("a\xED\x95\x9C" "b");          // a Hangul syllable between two letters
  Touch("\xE8\xA1\xA8\xFF.bin");      // a byte that is not UTF-8 after a character that converts
  Touch("c\x01");                      // a control character
  ASSERT_EQ(mkfifo((m_Linux + "/pipe").c_str(), 0644), 0);
  using Names = std::vector<std::string>;
  EXPECT_EQ(Find("*.*"), (Names{".", "..", "?.txt", "a?b", "c\x01", "pipe", "\x95\x5C?.bin"}));
  // For a person each name comes whole: what cannot be written, and a control character, as its
  // bytes on disk.
  Names shown;
  for (const auto& entry : FindShown("*.*")) shown.push_back(entry.second);
  EXPECT_EQ(shown, (Names{".", "..", "\\xF0\\x9F\\x98\\x80.txt", "a\\xED\\x95\\x9Cb", "c\\x01", "pipe", "\x95\x5C\\xFF.bin"}));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(Win("pipe").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(VostFoundNameForPerson(find, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
  EXPECT_EQ(GetFileAttributesA(Win("pipe").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
  EXPECT_EQ(GetFileAttributesA("Z:\\dev\\null"), static_cast<DWORD>(FILE_ATTRIBUTE_DEVICE));
}

// A character whose Shift-JIS form reads back as another character is listed as "?", as one
// without a form is: its near spelling would name another file, fold two names into one, or
// split the name at a backslash. Characters that read back as themselves keep their form.
TEST_F(KernelFiles, FindNeverGivesANameThatLeadsToAnotherEntry) {
  struct Case {
    std::string onDisk, listed, shown;
  };
  const Case cases[] = {
      {"a\xE3\x80\x9C", "a?", "a\\xE3\\x80\\x9C"},         // 〜 U+301C, read back as ～ U+FF5E
      {"a\xEF\xBD\x9E", "a\x81\x60", "a\x81\x60"},          // ～ U+FF5E itself
      {"b\xE2\x80\x94", "b?", "b\\xE2\\x80\\x94"},         // — U+2014, as ― U+2015
      {"b\xE2\x80\x95", "b\x81\x5C", "b\x81\x5C"},          // ― U+2015 itself, a second byte 0x5C
      {"c\xE2\x80\x96", "c?", "c\\xE2\\x80\\x96"},         // ‖ U+2016, as ∥ U+2225
      {"d\xE2\x88\x92", "d?", "d\\xE2\\x88\\x92"},         // − U+2212, as － U+FF0D
      {"e\xC2\xA2", "e?", "e\\xC2\\xA2"},                  // ¢, as ￠ U+FFE0
      {"f\xC2\xA3", "f?", "f\\xC2\\xA3"},                  // £, as ￡ U+FFE1
      {"g\xC2\xAC", "g?", "g\\xC2\\xAC"},                  // ¬, as ￢ U+FFE2
      {"h\xE2\x80\xBE", "h?", "h\\xE2\\x80\\xBE"},         // ‾ U+203E, as ~
      {"h~", "h~", "h~"},
      {"i\xC2\xA5j", "i?j", "i\\xC2\\xA5j"},               // ¥, as the backslash
      {"k\xEE\x80\xBF", "k?", "k\\xEE\\x80\\xBF"},         // U+E03F, whose form is the escape of byte 0x80
      {"k\x80", "k?", "k\\x80"},
      {"n\xE3\x83\xBC", "n\x81\x5B", "n\x81\x5B"},          // ー
  };
  Entries expected = {{".", "."}, {"..", ".."}};
  for (const Case& c : cases) {
    Touch(c.onDisk, c.onDisk);
    expected.emplace_back(c.listed, c.shown);
  }
  Entries found = FindShown("*.*");
  // Names listed alike ("k?") come in no set order.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // A listed name either holds "?" and opens nothing, or opens the very entry listed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    HANDLE file = CreateFileA(Win(c.listed).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (c.listed.find('?') != std::string::npos) {
      EXPECT_EQ(file, INVALID_HANDLE_VALUE);
      continue;
    }
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[32] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
    CloseHandle(file);
    EXPECT_EQ(std::string(bytes, read), c.onDisk);
  }
  // The yen sign spelled as a backslash would have led into the folder of the name's first part.
  ASSERT_EQ(mkdir((m_Linux + "/yen").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((m_Linux + "/yen/i").c_str(), 0755), 0);
  Touch("yen/i/j", "another file");
  Touch("yen/i\xC2\xA5j", "the entry");
  EXPECT_EQ(Find("yen\\*.*"), (std::vector<std::string>{".", "..", "i", "i?j"}));
}

// A backslash in a Linux name is that name's own: the listing gives it escaped, and the folder's
// path joined with the listed name reaches that entry, never a folder of the name's first part.
TEST_F(KernelFiles, FindGivesANameHoldingABackslashAsOneName) {
  Touch("..\\up.txt", "the entry");
  ASSERT_EQ(mkdir((m_Linux + "/a\\b").c_str(), 0755), 0);
  Touch("a\\b/c.txt");
  const std::string backslash = vost::kernel::Cp932OfDiskName("\\");
  ASSERT_EQ(backslash.size(), 2u);
  using Names = std::vector<std::string>;
  EXPECT_EQ(Find("*.*"), (Names{".", "..", ".." + backslash + "up.txt", "a" + backslash + "b"}));
  EXPECT_EQ(Find("a" + backslash + "b\\*.txt"), Names{"c.txt"});
  HANDLE file = CreateFileA(Win(".." + backslash + "up.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char bytes[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
  CloseHandle(file);
  EXPECT_EQ(std::string(bytes, read), "the entry");
}

// Where a path leads after its links: outside links, chains and loops.
TEST_F(KernelFiles, FinalPathFollowsEveryLink) {
  mkdir((m_Linux + "/real").c_str(), 0755);
  Touch("real/file");
  ASSERT_EQ(symlink("real", (m_Linux + "/link").c_str()), 0);
  ASSERT_EQ(symlink("/tmp", (m_Linux + "/out").c_str()), 0);
  ASSERT_EQ(symlink("loop2", (m_Linux + "/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (m_Linux + "/loop2").c_str()), 0);
  ASSERT_EQ(symlink("nothing", (m_Linux + "/dangling").c_str()), 0);
  auto final = [this](const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = VostGetFinalPathNameA(Win(path).c_str(), buffer, sizeof buffer);
    EXPECT_EQ(length, std::string(buffer).size());
    return std::string(buffer);
  };
  EXPECT_EQ(final("real"), Win("real"));
  EXPECT_EQ(final("LINK\\File"), Win("real\\file"));
  EXPECT_EQ(final("out"), "Z:\\tmp");
  EXPECT_EQ(final("loop1"), "");
  EXPECT_EQ(GetLastError(), ERROR_CANT_RESOLVE_FILENAME);
  EXPECT_EQ(final("dangling"), "");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  char small[4];
  EXPECT_EQ(VostGetFinalPathNameA(Win("real").c_str(), small, sizeof small), Win("real").size() + 1);
}

// An open folder is known by what it is, not by its name: renamed away, its old path leads to
// it no more (whatever stands there now, a link to it excepted), and its new place is found.
TEST_F(KernelFiles, AnOpenFolderIsTrackedWhereverItGoes) {
  std::filesystem::create_directory(m_Linux + "/held");
  HANDLE folder = CreateFileA(Win("held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  char path[1024];
  struct Case {
    const char* what;
    std::function<void()> change;
    bool heldPathLeads;  // "held" still leads to the open folder
  };
  const Case cases[] = {
      {"in place", [] {}, true},
      {"named in another case", [] {}, true},
      {"renamed away", [this] { std::filesystem::rename(m_Linux + "/held", m_Linux + "/moved"); }, false},
      {"another folder at its path", [this] { std::filesystem::create_directory(m_Linux + "/held"); }, false},
      {"a link to it at its path",
       [this] {
         std::filesystem::remove(m_Linux + "/held");
         std::filesystem::create_directory_symlink(m_Linux + "/moved", m_Linux + "/held");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string asked = std::string(c.what) == "named in another case" ? "HELD" : "held";
    EXPECT_EQ(VostPathLeadsTo(Win(asked).c_str(), folder), c.heldPathLeads ? TRUE : FALSE);
    const std::string now = std::filesystem::exists(m_Linux + "/moved") ? "moved" : "held";
    EXPECT_EQ(VostGetFinalPathNameByHandleA(folder, path, sizeof path), Win(now).size());
    EXPECT_EQ(path, Win(now));
  }
  EXPECT_FALSE(VostPathLeadsTo(Win("nothing").c_str(), folder));
  std::filesystem::remove(m_Linux + "/held");
  std::filesystem::remove(m_Linux + "/moved");
  EXPECT_FALSE(VostPathLeadsTo(Win("moved").c_str(), folder));
  EXPECT_EQ(VostGetFinalPathNameByHandleA(folder, path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(CloseHandle(folder));
  EXPECT_FALSE(VostPathLeadsTo(Win("moved").c_str(), folder));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// One file has one identity by every name that leads to it (a symbolic link, a hard link, a
// path through ".."); another file of the same content has another.
TEST_F(KernelFiles, AFileHasOneIdentityByEveryNameThatLeadsToIt) {
  mkdir((m_Linux + "/sub").c_str(), 0755);
  std::ofstream(m_Linux + "/one") << "same";
  std::ofstream(m_Linux + "/other") << "same";
  ASSERT_EQ(symlink("one", (m_Linux + "/soft").c_str()), 0);
  ASSERT_EQ(link((m_Linux + "/one").c_str(), (m_Linux + "/hard").c_str()), 0);
  auto identity = [this](const std::string& name) {
    HANDLE file = CreateFileA(Win(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << name;
    ULONGLONG device = 0, index = 0;
    EXPECT_TRUE(VostGetFileIdentity(file, &device, &index)) << name;
    CloseHandle(file);
    return std::make_pair(device, index);
  };
  const auto one = identity("one");
  for (const char* name : {"soft", "hard", "sub\\..\\one", "ONE"}) EXPECT_EQ(one, identity(name)) << name;
  EXPECT_NE(one, identity("other"));
  ULONGLONG device = 0, index = 0;
  EXPECT_FALSE(VostGetFileIdentity(INVALID_HANDLE_VALUE, &device, &index));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// FILE_FLAG_OPEN_REPARSE_POINT never follows a link that is the path's last name, whether it
// leads to a file, a folder or nothing, whatever the disposition: nothing is made or changed
// where it leads. A link on the way to the name is followed as ever.
TEST_F(KernelFiles, LinksAsTheLastNameAreNeverFollowedWhenAsked) {
  mkdir((m_Linux + "/real").c_str(), 0755);
  std::ofstream(m_Linux + "/real/file") << "kept";
  ASSERT_EQ(symlink("real/file", (m_Linux + "/to-file").c_str()), 0);
  ASSERT_EQ(symlink("real", (m_Linux + "/to-folder").c_str()), 0);
  ASSERT_EQ(symlink("real/made", (m_Linux + "/dangling").c_str()), 0);
  for (const char* name : {"to-file", "TO-FILE", "to-folder", "dangling"}) {
    for (const DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(disposition));
      HANDLE file = CreateFileA(Win(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      EXPECT_EQ(file, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_STOPPED_ON_SYMLINK);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    EXPECT_TRUE(VostIsSymbolicLink(Win(name).c_str()));
  }
  std::ifstream kept(m_Linux + "/real/file");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_FALSE(std::filesystem::exists(m_Linux + "/real/made"));
  // Through a linked folder, and to a plain file, the open goes on.
  HANDLE file = CreateFileA(Win("to-folder\\new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(std::filesystem::exists(m_Linux + "/real/new"));
  for (const char* name : {"real", "real\\file", "to-folder\\file", "missing"}) EXPECT_FALSE(VostIsSymbolicLink(Win(name).c_str())) << name;
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(KernelFiles, FoldersMovesCopiesAndDeletes) {
  EXPECT_TRUE(CreateDirectoryA(Win("dir").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(Win("DIR").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA(Win("a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  Touch("one.txt", "1");
  Touch("two.txt", "22");
  EXPECT_FALSE(MoveFileA(Win("one.txt").c_str(), Win("TWO.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExA(Win("one.txt").c_str(), Win("TWO.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  std::ifstream moved(m_Linux + "/two.txt");
  std::string text;
  moved >> text;
  EXPECT_EQ(text, "1");
  EXPECT_TRUE(MoveFileA(Win("two.txt").c_str(), Win("Two.txt").c_str()));  // a new case of one name
  EXPECT_EQ(Find("two.txt"), std::vector<std::string>{"Two.txt"});

  EXPECT_TRUE(CopyFileA(Win("two.txt").c_str(), Win("dir\\copy.txt").c_str(), TRUE));
  EXPECT_FALSE(CopyFileA(Win("two.txt").c_str(), Win("dir\\copy.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(CopyFileA(Win("two.txt").c_str(), Win("dir\\copy.txt").c_str(), FALSE));

  EXPECT_TRUE(SetFileAttributesA(Win("dir\\copy.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(Win("dir\\copy.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributesA(Win("dir\\copy.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(Win("dir\\copy.txt").c_str()), FILE_ATTRIBUTE_NORMAL);

  EXPECT_FALSE(DeleteFileA(Win("dir").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(RemoveDirectoryA(Win("dir").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileA(Win("DIR\\COPY.TXT").c_str()));
  EXPECT_TRUE(RemoveDirectoryA(Win("dir").c_str()));
  EXPECT_FALSE(DeleteFileA(Win("dir\\copy.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

std::vector<std::string> g_FlushedPaths;
BOOL RecordFlush(const LPCSTR* paths, DWORD count) {
  g_FlushedPaths.assign(paths, paths + count);
  return FALSE;
}

// One flush for many folders and files, on one file system or several; a missing path fails it.
TEST_F(KernelFiles, FileSystemsAreFlushedForTheirFoldersAndFiles) {
  ASSERT_TRUE(CreateDirectoryA(Win("dir").c_str(), nullptr));
  Touch("dir/new.txt", "written");
  const std::string folder = Win("DIR"), file = Win("dir\\new.txt");
  const LPCSTR several[] = {folder.c_str(), file.c_str(), m_Windows.c_str(), "Z:\\", "Z:\\proc"};
  EXPECT_TRUE(VostFlushFileSystems(several, 5));
  EXPECT_TRUE(VostFlushFileSystems(nullptr, 0));
  const std::string missing = Win("dir\\gone");
  const LPCSTR withMissing[] = {folder.c_str(), missing.c_str()};
  EXPECT_FALSE(VostFlushFileSystems(withMissing, 2));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  VostSetFileSystemFlushHook(&RecordFlush);
  EXPECT_FALSE(VostFlushFileSystems(several, 2));
  VostSetFileSystemFlushHook(nullptr);
  EXPECT_EQ(g_FlushedPaths, (std::vector<std::string>{folder, file}));
  EXPECT_TRUE(VostFlushFileSystems(several, 2));
}

TEST_F(KernelFiles, FullPathsAndTheCurrentFolder) {
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  mkdir((m_Linux + "/Game").c_str(), 0755);
  ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  char buffer[MAX_PATH];
  LPSTR name = nullptr;
  struct Case {
    const char* path;
    std::string full;
  } cases[] = {
      {"cfg\\init.ini", Win("game\\cfg\\init.ini")},
      {"cfg/../save/", Win("game\\save\\")},
      {"..\\other", Win("other")},
      {"\\tmp\\x", "Z:\\tmp\\x"},
      {"c:/a//b", "C:\\a\\b"},
      {"Z:..\\up", Win("up")},
  };
  for (const Case& c : cases) {
    DWORD length = GetFullPathNameA(c.path, MAX_PATH, buffer, &name);
    EXPECT_EQ(std::string(buffer), c.full) << c.path;
    EXPECT_EQ(length, c.full.size());
  }
  GetFullPathNameA("cfg\\init.ini", MAX_PATH, buffer, &name);
  EXPECT_STREQ(name, "init.ini");
  // A name relative to the drive's current folder, in another case, or missing.
  Touch("Game/Start.pak");
  EXPECT_NE(GetFileAttributesA("Z:START.PAK"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("Z:.pak"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFullPathNameA("cfg\\init.ini", 4, buffer, &name), Win("game\\cfg\\init.ini").size() + 1);  // too small
  EXPECT_FALSE(SetCurrentDirectoryA("missing-folder"));
  ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

// The path a person reads: a full path on drive Z as its Linux path, separators turned by
// characters (a Shift-JIS second byte 0x5C stays); anything else as it is.
TEST(KernelPaths, ReadablePathsAreTheLinuxPathsOfDriveZ) {
  const std::pair<std::string, std::string> cases[] = {
      {"Z:\\home\\player\\scene\\a.nut", "/home/player/scene/a.nut"},
      {"z:/tmp\\mixed/", "/tmp/mixed/"},
      {"Z:\\", "/"},
      {"Z:\\\x83\x5C\\b.nut", "/\x83\x5C/b.nut"},
      // Names as they are on disk: what the program carries escaped is shown by its bytes.
      {"Z:\\" + vost::kernel::Cp932OfDiskName("g\xE3\x80\x9C"), "/g\\xE3\\x80\\x9C"},
      {"Z:\\" + vost::kernel::Cp932OfDiskName("\xC3\xBC\xC2\xA5"), "/\\xC3\\xBC\\xC2\\xA5"},
      {"Z:\\" + vost::kernel::Cp932OfDiskName("a\xFF"), "/a\\xFF"},
      {"Z:\\" + vost::kernel::Cp932OfDiskName("new\nplace") + "\\x", "/new\\x0Aplace/x"},
      {"Z:\\" + vost::kernel::Cp932OfDiskName("a\\b"), "/a\\x5Cb"},
      {"scene\\a.nut", "scene\\a.nut"},
      {"C:\\Windows", "C:\\Windows"},
      {"Z:relative", "Z:relative"},
      {"", ""},
  };
  char buffer[MAX_PATH];
  for (const auto& [path, readable] : cases) {
    EXPECT_EQ(VostReadablePath(path.c_str(), buffer, MAX_PATH), readable.size()) << path;
    EXPECT_EQ(std::string(buffer), readable) << path;
  }
  EXPECT_EQ(VostReadablePath("Z:\\abc", buffer, 4), 5u) << "too small: the size needed";
}

TEST(KernelModule, ExecutableAndCommandLineAsWindowsSees_Them) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 3u);
  EXPECT_EQ(std::string(path, 3), "Z:\\");
  EXPECT_NE(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
  char small[4];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // The program's path is the line's first argument, quoted where it holds a blank, as Windows does.
  const std::vector<std::string> arguments = vost::kernel::SplitCommandLine(GetCommandLineA());
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments.front(), path);
  EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("Q:\\"), DRIVE_NO_ROOT_DIR);
  ULARGE_INTEGER free{}, total{};
  EXPECT_TRUE(GetDiskFreeSpaceExA("Z:\\tmp", &free, &total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
}

}  // namespace
