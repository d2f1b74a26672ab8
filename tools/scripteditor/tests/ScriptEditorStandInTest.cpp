#include "tools/scripteditor/ScriptEditorStandIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::Tools {
namespace {

constexpr char kGameBlockVariable[] = "VOST_EDITOR_TEST_BLOCK";

// Held by the editor until it has seen the game client present.
std::string SeenGateName(const std::string& blockName) { return blockName + ".seen"; }

// A game in script-tool mode, run as a process of its own: it plays what the editor asks for.
TEST_IN_OWN_PROCESS(ScriptEditorGame, PlaysTheRequest) {
  const char* name = std::getenv(kGameBlockVariable);
  ASSERT_TRUE(name) << "started only by its parent test";
  std::string commandLine = GetCommandLineA();
  Base::AppFrame::CAppInitializer initializer(nullptr, nullptr, commandLine.data(), 1);
  GameLibrary::CScriptToolHelper helper(name);
  helper.Initialize();
  ASSERT_TRUE(helper.IsConnected());
  // Stays present until the editor has seen it so: on a loaded machine the whole play could
  // otherwise fall between two of the editor's polls, and it would never see the client come
  // and go.
  HANDLE seen = CreateMutexA(nullptr, FALSE, SeenGateName(name).c_str());
  ASSERT_EQ(WaitForSingleObject(seen, 60000), WAIT_OBJECT_0) << "the editor never saw the client";
  ReleaseMutex(seen);
  CloseHandle(seen);
  helper.SetScriptName(helper.GetRequestedScript());
  for (int id = 1; id <= 3; ++id) {
    helper.SetCommandId(id);
    Sleep(20);
  }
}

TEST(ScriptEditorStandIn, ShowsTheReportsOfAGameProcess) {
  const std::string name = "VostEditorStandIn" + std::to_string(GetCurrentProcessId());
  CScriptEditorStandIn editor;
  ASSERT_TRUE(editor.Open(name));
  EXPECT_FALSE(editor.Request(std::string(260, 'x')));
  ASSERT_TRUE(editor.Request("scr\\シナリオ.txt"));
  std::ostringstream before;
  EXPECT_FALSE(editor.Poll(before));
  EXPECT_EQ(before.str(),
            "game client gone\nscript scr\\\xE3\x82\xB7\xE3\x83\x8A\xE3\x83\xAA\xE3\x82\xAA.txt\n"  // UTF-8
            "command 0\nstarted in script-tool mode 0\nended 0 0\n");

  HANDLE seen = CreateMutexA(nullptr, TRUE, SeenGateName(name).c_str());
  ASSERT_NE(seen, nullptr);
  HANDLE process = vost::test::StartChildTest({.test = "ScriptEditorGame.*",
                                               .arguments = "SCRIPT_TOOL_EXECUTE",
                                               .environment = {{kGameBlockVariable, name}},
                                               .filterInEnvironment = true});
  DWORD exitCode = STILL_ACTIVE;
  std::thread game([&] { exitCode = vost::test::ExitCodeOf(process); });
  std::ostringstream reports;
  bool ended = false, gateOpen = false;
  // A sanitized child on a loaded machine can take many seconds to start: wait up to a minute.
  for (int i = 0; i < 2400 && !ended; ++i) {
    ended = editor.Poll(reports);
    if (!gateOpen && reports.str().find("game client present\n") != std::string::npos)
      gateOpen = ReleaseMutex(seen) != FALSE;
    Sleep(25);
  }
  if (!gateOpen) ReleaseMutex(seen);
  CloseHandle(seen);
  game.join();
  EXPECT_EQ(exitCode, 0u);
  ASSERT_TRUE(ended) << reports.str();
  editor.Poll(reports);
  const std::string shown = reports.str();
  for (const char* line : {"started in script-tool mode 1\n", "command 3\n", "ended 1 1\n", "game client gone\n"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
  EXPECT_EQ(shown.find("script "), std::string::npos) << "the game played the request, so the name never changed";
}

// A game client in the block that has not marked its start in script-tool mode is a game playing
// normally: the editor can tell at once instead of waiting for an end that never comes.
TEST(ScriptEditorStandIn, TellsAGameOutsideScriptToolMode) {
  const std::string name = "VostEditorOutside" + std::to_string(GetCurrentProcessId());
  CScriptEditorStandIn editor;
  ASSERT_TRUE(editor.Open(name));
  ASSERT_TRUE(editor.Request("a.txt"));
  std::ostringstream reports;
  editor.Poll(reports);
  EXPECT_FALSE(editor.GameOutsideToolMode()) << "no game at all";
  GameLibrary::CScriptToolHelper normalGame(name);  // its client is there; no switch, no start mark
  editor.Poll(reports);
  EXPECT_TRUE(editor.GameOutsideToolMode());
  GameLibrary::CScriptToolInterface block;
  ASSERT_TRUE(block.Create(name));
  block.Access([](uint8_t* bytes) { bytes[GameLibrary::CScriptToolInterface::kStarted] = 1; });
  editor.Poll(reports);
  EXPECT_FALSE(editor.GameOutsideToolMode()) << "a game in script-tool mode";
}

// The game's own failure statuses leave their reason in its log; a status of a signal says the
// game was ended from outside, where its log cannot say why.
TEST(ScriptEditorStandIn, AFailureStatusIsExplainedByWhereItCameFrom) {
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "the game ended with status 1 (its log says why)"},
      {3, "the game ended with status 3 (its log says why)"},
      {137, "the game ended with status 137: signal 9 ended it from outside (killed or crashed), so its log does "
            "not say why"},
      {143, "the game ended with status 143: signal 15 ended it from outside (killed or crashed), so its log does "
            "not say why"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(text, GameFailureText(code)) << code;
}

}  // namespace
}  // namespace VostGameSDK4th::Tools
