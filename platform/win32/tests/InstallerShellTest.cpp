// Starting programs through the shell, the refused elevation and shell links as desktop entries.
#include "platform/win32/Windows.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/tests/HelperProcess.h"
#include "testsupport/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string WindowsPath(const std::string& linux) {
  std::string windows = "Z:" + linux;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

SHELLEXECUTEINFOA Request(LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = folder;
  info.nShow = SW_SHOWNORMAL;
  return info;
}

TEST(InstallerShell, RunAsIsRefusedAndRecorded) {
  SHELLEXECUTEINFOA info = Request("runas", "Z:\\game\\installer", "\"f\" \"a b\" t", "Z:\\tmp");
  EXPECT_FALSE(ShellExecuteExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
  EXPECT_EQ(info.hProcess, nullptr);
  VostElevationRequest request;
  ASSERT_TRUE(VostLastElevationRequest(request));
  EXPECT_EQ(request.file, "Z:\\game\\installer");
  EXPECT_EQ(request.parameters, "\"f\" \"a b\" t");
  EXPECT_EQ(request.folder, "Z:\\tmp");
}

// The logged command runs again as asked when pasted into a shell: the program by its path on
// disk, each argument quoted from its bytes on disk, a folder's trailing backslash (here after a
// character whose second byte is one) kept.
TEST(InstallerShell, RefusedElevationLogsEachArgumentForTheShell) {
  const std::string folder = "Z:\\tmp\\\x95\x5C\\\x83\x5C\\";  // Z:\tmp\表\ソ\ in Shift-JIS
  const std::string parameters = vost::kernel::QuoteArgument(folder) + " \"it's\" t";
  SHELLEXECUTEINFOA info = Request("runas", "Z:\\game\\installer", parameters.c_str(), "Z:\\tmp");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ShellExecuteExA(&info));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "elevation refused: '/game/installer' 'Z:\\tmp\\\xE8\xA1\xA8\\\xE3\x82\xBD\\' 'it'\\''s' 't'\n");
}

const char* ShellHelperRole() { return std::getenv("VOST_SHELL_HELPER"); }

// Helper: exits with the number of arguments after the filter, 40 more when the second is "a b"
// and the current folder is /tmp.
TEST_IN_OWN_PROCESS(ShellHelper, CountArguments) {
  ASSERT_TRUE(ShellHelperRole()) << "started only by its parent test";
  char folder[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, folder);
  const std::vector<std::string> arguments = vost::kernel::SplitCommandLine(GetCommandLineA());
  const bool expected = arguments.size() >= 4 && arguments[2] == "a b" && std::string(folder) == "Z:\\tmp";
  std::_Exit(static_cast<int>(arguments.size() - 2) + (expected ? 40 : 0));
}

TEST(InstallerShell, OpenStartsTheProgramAndHandsItsProcess) {
  // Started by hand: ShellExecuteExA is what is tested.
  const vost::test::ChildTest counter{
      .test = "ShellHelper.CountArguments", .arguments = "\"a b\" c", .environment = {{"VOST_SHELL_HELPER", "1"}}};
  const std::string arguments = counter.CommandArguments();
  SHELLEXECUTEINFOA info = Request("", counter.program.c_str(), arguments.c_str(), "Z:\\tmp");
  BOOL started = FALSE;
  {
    const vost::test::ScopedEnvironment variables(counter.Variables());
    started = ShellExecuteExA(&info);
  }
  ASSERT_TRUE(started);
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(vost::test::ExitCodeOf(info.hProcess), 42u);
  SHELLEXECUTEINFOA missing = Request("open", "Z:\\no\\such\\program", nullptr, nullptr);
  EXPECT_FALSE(ShellExecuteExA(&missing));
}

std::string ReadAll(const std::string& linux) {
  std::ifstream in(linux);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InstallerShell, LinkIsAValidExecutableDesktopEntry) {
  char pattern[] = "/tmp/vost-link-XXXXXX";
  const std::string root = mkdtemp(pattern);
  // Texts in the program are Shift-JIS, as the programs hold them; names on disk are UTF-8.
  const std::string folder = WindowsPath(root) + "\\My Game ゲーム";
  const std::string target = folder + "\\velmora $1 '%x'.exe";
  std::string gameFolder = vost::kernel::Cp932ToUtf8OrRaw(folder.substr(2));
  for (char& c : gameFolder)
    if (c == '\\') c = '/';
  ASSERT_EQ(mkdir(gameFolder.c_str(), 0755), 0);

  IShellLinkA* created = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&created)),
            S_OK);
  auto link = vost::com::ComPtr<IShellLinkA>::Adopt(created);
  ASSERT_EQ(link->SetPath(target.c_str()), S_OK);
  ASSERT_EQ(link->SetWorkingDirectory(folder.c_str()), S_OK);
  IPersistFile* persist = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
  auto file = vost::com::ComPtr<IPersistFile>::Adopt(persist);
  const std::wstring name = L"Z:" + std::wstring(root.begin(), root.end()) + L"\\ヴェルモーラ.desktop";
  ASSERT_EQ(file->Save(name.c_str(), TRUE), S_OK);

  const std::string saved = root + vost::kernel::Cp932ToUtf8OrRaw("/ヴェルモーラ.desktop");
  struct stat info{};
  ASSERT_EQ(stat(saved.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_EQ(ReadAll(saved), vost::kernel::Cp932ToUtf8OrRaw("[Desktop Entry]\nType=Application\nName=ヴェルモーラ\nExec=\"") +
                                gameFolder + "/velmora \\\\$1 '%%x'.exe\"\nPath=" + gameFolder + "\n");
  EXPECT_EQ(std::system(("desktop-file-validate '" + saved + "' >&2").c_str()), 0);
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
