/*
 * Checks what constructing and destroying CAppInitializer does to process-wide state: callbacks,
 * settings, arguments, the current folder and the user data folder. The parent tests write
 * cfg\init.ini into a temporary folder and start a child test there. The child builds the
 * initializer from its own command line and compares the results, taking what it expects from
 * constants or from environment variables set by the parent. The last test runs without any
 * initializer and pins the defaults.
 */
#include "sdk/base/file/AppInitializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "sdk/base/file/CommandLine.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/window/WindowInterface.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// The parent passes this flag on the command line, and the child tests assert it first, because
// their expectations hold only in the folder and with the arguments the parent prepared.
constexpr char kChildFlag[] = "--vost-initializer-child";

bool IsChild() {
  for (const std::string& argument : SplitCommandLine(GetCommandLineA()))
    if (argument == kChildFlag) return true;
  return false;
}

std::vector<std::string> g_Calls;

// Keeps only the pointer, so the text must outlive the callback; the string literals used here do.
struct Record : Template::function_callback {
  explicit Record(const char* what) : m_What(what) {}
  void Call() override { g_Calls.push_back(m_What); }
  const char* m_What;
};

// The XDG data folder as a framework path.
std::string XdgDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string folder = xdg && *xdg ? xdg : std::string(std::getenv("HOME")) + "/.local/share";
  return "Z:" + ToBackslashPath(folder);
}

// Runs in a process of its own (started by the test below): the initializer stops every
// framework thread and changes the current folder.
TEST_IN_OWN_PROCESS(AppInitializerChild, ReadsSettingsSplitsArgumentsAndRunsCallbacks) {
  ASSERT_TRUE(IsChild()) << "started only by its parent test";
  char startFolder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, startFolder);
  CAppInitializer::AddInitCallback(new Record("init 1"));
  // A null callback must be accepted and skipped: g_Calls later holds just the two real ones, in
  // the order they were added.
  CAppInitializer::AddInitCallback(nullptr);
  CAppInitializer::AddInitCallback(new Record("init 2"));
  CAppInitializer::AddExitCallback(new Record("exit"));
  EXPECT_EQ(g_pAppInitializer, nullptr);
  EXPECT_EQ(CAppInitializer::GetArgument(0), "");
  {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    ASSERT_NE(module, nullptr);
    CAppInitializer initializer(module, nullptr, GetCommandLineA(), 1);
    EXPECT_EQ(g_pAppInitializer, &initializer);
    EXPECT_EQ(CWindowInfo().m_WndClass.hInstance, module);  // windows, the cover and menus use it
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"init 1", "init 2"}));
    // The init callbacks have already run in the constructor, so this one must never be called;
    // the final check of g_Calls proves it.
    CAppInitializer::AddInitCallback(new Record("too late"));

    EXPECT_EQ(CInitializerScript::GetInt("FPS"), 30);
    // The parent wrote "WindowTitle My Game". Values are split at blanks, so only the first word
    // is the value.
    EXPECT_EQ(CInitializerScript::GetString("WindowTitle"), "My");
    // Keys are case-sensitive: "fps" finds nothing although "FPS" is set.
    EXPECT_EQ(CInitializerScript::GetString("fps"), "");

    // The parent's own arguments begin at index 2. The quoted pair arrives as one argument without
    // its quotes, and an index past the end or below zero gives an empty string.
    EXPECT_EQ(CAppInitializer::GetArgument(2), "two words");
    EXPECT_EQ(CAppInitializer::GetArgument(3), "last");
    EXPECT_EQ(CAppInitializer::GetArgument(4), kChildFlag);
    EXPECT_EQ(CAppInitializer::GetArgument(5), "");
    EXPECT_EQ(CAppInitializer::GetArgument(-1), "");

    // Settings came from the start-up folder; from now on the executable's folder is current.
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_EQ(std::string(current), GetModuleDirectory());
    EXPECT_NE(std::string(current), std::string(startFolder));

    EXPECT_EQ(GetSpecialFolderPath(), XdgDataFolder());
    // The trailing backslash of the setting "MyGame\" is kept. Once the initializer is destroyed
    // the setting no longer applies and the folder falls back to Tolbin, as checked below.
    EXPECT_EQ(GetUserDataDirectory(), XdgDataFolder() + "\\MyGame\\");
  }
  EXPECT_EQ(g_pAppInitializer, nullptr);
  EXPECT_EQ(CWindowInfo().m_WndClass.hInstance, nullptr);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"init 1", "init 2", "exit"}));
  EXPECT_EQ(GetUserDataDirectory(), XdgDataFolder() + "\\Tolbin");
}

using AppInitializer = File::FileTreeTest;

TEST_F(AppInitializer, StartsFromTheStartUpFolder) {
  Put("start/cfg/init.ini", "FPS 30 // frame rate\nWindowTitle My Game\nUserDataDirectory MyGame\\\n");
  EXPECT_EQ(vost::test::RunChildTest({.test = "AppInitializerChild.*",
                                      .arguments = std::string("\"two words\" last ") + kChildFlag,
                                      .folder = Win("start")}),
            0u);
}

// Runs in a process of its own, started in a folder whose cfg\init.ini the parent wrote: the user
// data folder and the problem it expects come in the environment.
TEST_IN_OWN_PROCESS(UserDataDirectoryChild, FollowsTheSettingsInsideThePerUserFolder) {
  ASSERT_TRUE(IsChild()) << "started only by its parent test";
  CAppInitializer initializer(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), 1);
  EXPECT_EQ(GetUserDataDirectory(), XdgDataFolder() + std::getenv("VOST_EXPECT_FOLDER"));
  EXPECT_EQ(GetUserDataDirectoryProblem(), std::getenv("VOST_EXPECT_PROBLEM"));
}

TEST_F(AppInitializer, UserDataDirectoryStaysInsideThePerUserFolder) {
  // Each refused setting falls back to Tolbin and is quoted in the problem text. In a/../../x one
  // step goes down and two go up, ending above the user's folder, so forward slashes must count as
  // separators too. Rooted and drive paths are refused outright. In the Shift-JIS case the 0x5C
  // byte is the second half of a character, so the dots after it belong to a name and are no step
  // upwards.
  struct Case {
    const char* settings;  // nullptr: no cfg\init.ini
    // Relative to XdgDataFolder(); the child puts the two together.
    const char* folder;
    const char* problem;
  } cases[] = {
      {"UserDataDirectory Velmora\n", "\\Velmora", ""},
      {"UserDataDirectory Maker\\Velmora\n", "\\Maker\\Velmora", ""},
      {"UserDataDirectory \x95\x5C..\n", "\\\x95\x5C..", ""},  // a Shift-JIS pair ending in a backslash byte
      {"UserDataDirectory ..\\..\\x\n", "\\Tolbin", "UserDataDirectoryがユーザーのデータフォルダーの外を指す[..\\..\\x]"},
      {"UserDataDirectory a/../../x\n", "\\Tolbin", "UserDataDirectoryがユーザーのデータフォルダーの外を指す[a/../../x]"},
      {"UserDataDirectory \\tmp\\x\n", "\\Tolbin", "UserDataDirectoryがユーザーのデータフォルダーの外を指す[\\tmp\\x]"},
      {"UserDataDirectory Z:\\tmp\n", "\\Tolbin", "UserDataDirectoryがユーザーのデータフォルダーの外を指す[Z:\\tmp]"},
      {"\x01\xFF garbage\n", "\\Tolbin", "cfg\\init.iniにUserDataDirectoryがない"},
      {nullptr, "\\Tolbin", "cfg\\init.iniを読めない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no settings");
    // Without this the case that has no settings would find the init.ini of the case before it.
    std::filesystem::remove_all(Disk("start"));
    std::filesystem::create_directories(Disk("start"));
    if (c.settings) Put("start/cfg/init.ini", c.settings);
    EXPECT_EQ(vost::test::RunChildTest(
                  {.test = "UserDataDirectoryChild.*",
                   .arguments = kChildFlag,
                   .environment = {{"VOST_EXPECT_FOLDER", c.folder}, {"VOST_EXPECT_PROBLEM", c.problem}},
                   .folder = Win("start")}),
              0u);
  }
}

// With no initializer in this process no settings have been read, which is reported in the same
// words as a missing init.ini.
TEST(UserDataDirectory, DefaultsToTolbinWithoutSettings) {
  EXPECT_EQ(g_pAppInitializer, nullptr);
  EXPECT_EQ(GetUserDataDirectory(), CollapseBackslashes(GetSpecialFolderPath() + "\\Tolbin"));
  EXPECT_EQ(GetUserDataDirectoryProblem(), "cfg\\init.iniを読めない");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
