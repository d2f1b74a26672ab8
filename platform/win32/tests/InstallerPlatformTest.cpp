// The pieces an installer asks of the platform: stored attributes, exclusive opens, the shell
// folders key, system error texts and the kernel's free-space entry point.
#include "platform/win32/Windows.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/tests/TempFolder.h"
#include "testsupport/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Fixture over a temporary folder. The tests change files through the Win32 calls and check the
// bytes behind that layer's back, so a wrong answer from the layer cannot hide damage on disk.
class InstallerFiles : public vost::test::TempFolder {
 protected:
  // Reads by the Linux path with no Win32 handle, so it works while a handle opened with share
  // mode 0 is held. A missing file reads as an empty string, just like an empty one.
  std::string Read(const std::string& name) const {
    std::ifstream in(m_Linux + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Asks for both reading and writing, so only share mode, disposition and flags vary between
  // calls. The caller closes the handle.
  HANDLE Open(const std::string& name, DWORD share, DWORD disposition = OPEN_EXISTING, DWORD flags = 0) const {
    return CreateFileA(Win(name).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition, flags, nullptr);
  }
};

TEST_F(InstallerFiles, HiddenIsStoredReportedAndGuardsReplacement) {
  Touch("FULL", "keep");
  ASSERT_TRUE(SetFileAttributesA(Win("FULL").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The comparison is for equality, not a bit test: no other attribute may come back beside
  // HIDDEN.
  EXPECT_EQ(GetFileAttributesA(Win("FULL").c_str()), FILE_ATTRIBUTE_HIDDEN);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(Win("FULL").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
  FindClose(find);

  // CREATE_ALWAYS on a hidden file is refused unless the caller names HIDDEN too. The refusal must
  // come before truncation, which is why the bytes are read again afterwards.
  EXPECT_EQ(Open("FULL", FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Read("FULL"), "keep");
  HANDLE asked = Open("FULL", FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(asked, INVALID_HANDLE_VALUE);
  CloseHandle(asked);

  // NORMAL clears the stored attribute, after which the same replacing open that was refused above
  // goes through.
  ASSERT_TRUE(SetFileAttributesA(Win("FULL").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(Win("FULL").c_str()), FILE_ATTRIBUTE_NORMAL);
  HANDLE replaced = Open("FULL", FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(replaced, INVALID_HANDLE_VALUE);
  CloseHandle(replaced);
}

TEST_F(InstallerFiles, AttributesCombineWithReadOnlyAndFolders) {
  Touch("a", "x");
  ASSERT_TRUE(SetFileAttributesA(Win("a").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  // READONLY is 0x1, SYSTEM 0x4 and ARCHIVE 0x20, so exactly 0x25 must come back.
  EXPECT_EQ(GetFileAttributesA(Win("a").c_str()), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(CreateDirectoryA(Win("sub").c_str(), nullptr));
  ASSERT_TRUE(SetFileAttributesA(Win("sub").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // DIRECTORY is reported although the call that set HIDDEN did not pass it: 0x10 | 0x2 = 0x12.
  EXPECT_EQ(GetFileAttributesA(Win("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
}

// Holds the Windows path the helper is to open. It is null when the test was not started by its
// parent, which the helper checks first.
const char* InstallerHelperRole() { return std::getenv("VOST_INSTALLER_HELPER"); }

// Helper: exit code 0 when the named file opens with share mode 0, 1 on a sharing violation.
// Attributes read once a file's change time has settled are remembered; a later change of the
// stored attributes, by this layer or by anyone writing the extended attribute, is still seen.
TEST_F(InstallerFiles, RememberedAttributesFollowLaterChanges) {
  Touch("settled.txt");
  const std::string name = Win("settled.txt");
  // Gives the change time long enough to settle, so that the first read below may be remembered
  // and the second may be answered from memory.
  Sleep(150);
  EXPECT_EQ(GetFileAttributesA(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // Settles again after the change, so that HIDDEN is the remembered value when the attribute is
  // next rewritten from outside.
  Sleep(150);
  EXPECT_EQ(GetFileAttributesA(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // Written past the Win32 layer, straight to the file. The value is decimal text of one byte
  // without a terminator, and flags 0 lets it replace the value already there.
  ASSERT_EQ(setxattr((m_Linux + "/settled.txt").c_str(), "user.vost.attributes", "4", 1, 0), 0);  // SYSTEM
  EXPECT_EQ(GetFileAttributesA(name.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_SYSTEM));
}

TEST_IN_OWN_PROCESS(InstallerHelper, OpenExclusively) {
  ASSERT_TRUE(InstallerHelperRole()) << "started only by its parent test";
  HANDLE file = CreateFileA(InstallerHelperRole(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Code 2 keeps other failures, such as a path that does not exist, apart from the sharing
  // violation the parent expects as 1.
  if (file == INVALID_HANDLE_VALUE) std::_Exit(GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 2);
  CloseHandle(file);
  std::_Exit(0);
}

TEST_F(InstallerFiles, ShareModeZeroIsExclusiveAcrossProcesses) {
  Touch("Information.reg", "records");
  // Each call starts a new process and waits for it. A child that fails to start or hangs yields
  // STILL_ACTIVE (259), which matches neither expected code.
  auto childOpen = [&] {
    return vost::test::RunChildTest(
        {.test = "InstallerHelper.OpenExclusively", .environment = {{"VOST_INSTALLER_HELPER", Win("Information.reg")}}});
  };
  HANDLE held = Open("Information.reg", 0);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The second open is refused within the same process too, so exclusion cannot rest on who owns
  // the first handle.
  EXPECT_EQ(Open("Information.reg", 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A replacing exclusive open that is refused leaves the holder's bytes alone.
  EXPECT_EQ(Open("Information.reg", 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Read("Information.reg"), "records");
  EXPECT_EQ(childOpen(), 1u);
  // An open that shares reading is admitted even while the exclusive handle is held; the refusals
  // checked here are between opens that both pass share mode 0.
  HANDLE shared = Open("Information.reg", FILE_SHARE_READ);
  EXPECT_NE(shared, INVALID_HANDLE_VALUE);
  CloseHandle(shared);
  CloseHandle(held);
  // Closing the handle must end the exclusion at once, for other processes and then for this one.
  EXPECT_EQ(childOpen(), 0u);
  HANDLE again = Open("Information.reg", 0);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

// The desktop folder is the one `xdg-user-dir DESKTOP` names: the user's user-dirs.dirs first,
// then the environment, then $HOME/Desktop.
class InstallerDesktop : public vost::test::TempFolder {
 protected:
  // The environment belongs to the whole process, so changes left here would reach the tests that
  // run after this one.
  void TearDown() override {
    unsetenv("XDG_DESKTOP_DIR");
    unsetenv("XDG_CONFIG_HOME");
    if (m_Home) setenv("HOME", m_Home->c_str(), 1);
    TempFolder::TearDown();
  }
  // The item list comes from the shell and goes back through the shell's allocator. The path
  // buffer starts zeroed, so a failed conversion gives an empty string rather than stray bytes.
  static std::string Desktop() {
    LPITEMIDLIST list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list) != S_OK) return "(none)";
    char path[MAX_PATH] = {};
    SHGetPathFromIDListA(list, path);
    LPMALLOC allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(list);
    return path;
  }
  // Copied when the fixture is constructed, before a test body replaces HOME; the pointer from
  // getenv may not survive a setenv.
  std::optional<std::string> m_Home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
};

TEST_F(InstallerDesktop, FolderIsTheOneXdgUserDirNames) {
  struct Case {
    const char* file;         // user-dirs.dirs, or none
    const char* environment;  // XDG_DESKTOP_DIR, or none
    std::string desktop;      // below the temporary folder
  };
  // The rows settle precedence and parsing. The file beats the environment, and the last
  // assignment in it wins. A relative value is ignored, so the environment decides. $HOMEWORK does
  // not count as $HOME followed by text, so that row falls back to home\Desktop. The non-ASCII
  // name takes nine bytes in the file and six in the expected path, so it has to be converted.
  const Case cases[] = {
      {nullptr, nullptr, "home\\Desktop"},
      {nullptr, "/env desk", ""},
      {"# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", "/env desk",
       "home\\Escritorio"},
      {"XDG_DESKTOP_DIR=\"$HOME/a\"\n  XDG_DESKTOP_DIR=\"$HOME/\xE3\x83\x87\xE3\x82\xB9\xE3\x82\xAF\"  # the last one\n", nullptr,
       "home\\\x83\x66\x83\x58\x83\x4E"},
      {"XDG_DESKTOP_DIR=\"ABSOLUTE\"\n", nullptr, "abs desk"},
      {"XDG_DESKTOP_DIR=\"Desktop\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n", "/env desk", ""},  // not a full path
      {"XDG_DESKTOP_DIR=\"$HOMEWORK/x\"\n", nullptr, "home\\Desktop"},
  };
  setenv("HOME", (m_Linux + "/home").c_str(), 1);
  // Keeps the real user's user-dirs.dirs out of the test.
  setenv("XDG_CONFIG_HOME", (m_Linux + "/config").c_str(), 1);
  mkdir((m_Linux + "/config").c_str(), 0755);
  for (const Case& c : cases) {
    std::string file = c.file ? c.file : "";
    // The temporary folder is known only at run time, so the row carries a marker of eight
    // characters that is replaced here.
    const size_t absolute = file.find("ABSOLUTE");
    if (absolute != std::string::npos) file.replace(absolute, 8, m_Linux + "/abs desk");
    // Drops the previous row's file, so that a row without one is really tested without one.
    std::remove((m_Linux + "/config/user-dirs.dirs").c_str());
    if (c.file) std::ofstream(m_Linux + "/config/user-dirs.dirs") << file;
    if (c.environment) {
      setenv("XDG_DESKTOP_DIR", c.environment, 1);
    } else {
      unsetenv("XDG_DESKTOP_DIR");
    }
    // /env desk lies outside the temporary folder, so it is expected through drive Z:, which
    // stands for the Linux root.
    const std::string expected = c.desktop.empty() ? std::string("Z:\\env desk") : m_Windows + "\\" + c.desktop;
    EXPECT_EQ(Desktop(), expected) << file;
  }
}

TEST(InstallerRegistry, DesktopIsTheShellDesktopFolder) {
  // With no user-dirs.dirs to find, the variable set next decides the desktop folder.
  setenv("XDG_CONFIG_HOME", "/nonexistent-vost-config", 1);
  setenv("XDG_DESKTOP_DIR", "/tmp/vost desk", 1);
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list), S_OK);
  char expected[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(list, expected));
  LPMALLOC allocator = nullptr;
  SHGetMalloc(&allocator);
  allocator->Free(list);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, &key),
            LSTATUS(ERROR_SUCCESS));
  DWORD type = 0, size = 0;
  // A null data pointer asks for type and size only. For Z:\tmp\vost desk that is 16 characters
  // plus the terminator, 17 bytes.
  ASSERT_EQ(RegQueryValueExA(key, "Desktop", nullptr, &type, nullptr, &size), LSTATUS(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::string(expected).size() + 1);
  std::string value(size, '?');
  // A separate count for the call that must fail, so that `size` still holds the full length for
  // the call after it.
  DWORD small = 3;
  EXPECT_EQ(RegQueryValueExA(key, "Desktop", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &small),
            LSTATUS(ERROR_MORE_DATA));
  ASSERT_EQ(RegQueryValueExA(key, "Desktop", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size),
            LSTATUS(ERROR_SUCCESS));
  EXPECT_EQ(value, std::string(expected) + '\0');
  EXPECT_EQ(value, std::string("Z:\\tmp\\vost desk") + '\0');
  EXPECT_EQ(RegQueryValueExA(key, "Personal", nullptr, &type, nullptr, &size), LSTATUS(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegCloseKey(key), LSTATUS(ERROR_SUCCESS));
  unsetenv("XDG_DESKTOP_DIR");
  unsetenv("XDG_CONFIG_HOME");

  HKEY other = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_READ, &other), LSTATUS(ERROR_FILE_NOT_FOUND));
  // The same path under another root key must not be found: the root is part of the lookup.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                          KEY_READ, &other),
            LSTATUS(ERROR_FILE_NOT_FOUND));
}

TEST(InstallerSystem, ErrorTextsEndInCrLf) {
  char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                                0, text, sizeof text, nullptr);
  // Ensures there is text before the line end, and that length - 2 below cannot wrap around.
  ASSERT_GT(length, 2u);
  EXPECT_EQ(std::string(text, length).substr(length - 2), "\r\n");
  LPSTR allocated = nullptr;
  // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast.
  // The text then belongs to the caller, who frees it with LocalFree.
  DWORD again = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
  ASSERT_EQ(again, length);
  EXPECT_STREQ(allocated, text);
  EXPECT_EQ(LocalFree(allocated), nullptr);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, text, sizeof text, nullptr), 0u);
  // Four bytes cannot hold the message: the call returns 0 instead of a shortened text.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, text, 4, nullptr), 0u);
}

TEST(InstallerSystem, KernelModuleOffersFreeSpaceOnly) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(kernel, GetModuleHandleA(nullptr));
  EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "CreateFileA"), nullptr);
  // The function belongs to the kernel module alone; the program's own module must not offer it.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "GetDiskFreeSpaceExA"), nullptr);
  using FreeSpace = BOOL (*)(LPCSTR, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);
  auto freeSpace = reinterpret_cast<FreeSpace>(GetProcAddress(kernel, "GetDiskFreeSpaceExA"));
  ASSERT_NE(freeSpace, nullptr);
  ULARGE_INTEGER available{}, total{}, totalFree{};
  ASSERT_TRUE(freeSpace("Z:\\tmp", &available, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  const ULONGLONG pinned = 40000;
  // A null folder pins the figure for every path asked about here.
  VostPinDiskFreeSpace(nullptr, &pinned);
  ASSERT_TRUE(freeSpace("Z:\\tmp", &available, nullptr, nullptr));
  EXPECT_EQ(available.QuadPart, pinned);
  // Pinned for one folder: the folders above it answer what they have.
  VostPinDiskFreeSpace("Z:\\tmp", &pinned);
  ASSERT_TRUE(freeSpace("Z:\\tmp", &available, nullptr, nullptr));
  EXPECT_EQ(available.QuadPart, pinned);
  // The root answers with its real figure again, so the pin for one folder has replaced the
  // general one set before.
  ASSERT_TRUE(freeSpace("Z:\\", &available, nullptr, nullptr));
  EXPECT_NE(available.QuadPart, pinned);
  // Two nulls remove the pin, which would otherwise stay in force for later tests in this process.
  VostPinDiskFreeSpace(nullptr, nullptr);
  ASSERT_TRUE(freeSpace("Z:\\tmp", &available, nullptr, nullptr));
  EXPECT_NE(available.QuadPart, pinned);
}

}  // namespace
