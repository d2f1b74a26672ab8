#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "sdk/base/file/AppInitializer.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using Interface = CScriptToolInterface;
using Block = std::vector<uint8_t>;

// Test blocks have names of their own, so that test runs in parallel never meet.
std::string UniqueName(const char* what) { return std::string("VostScriptTool") + what + std::to_string(GetCurrentProcessId()); }

// The editor's view: the block under the same lock the game takes.
class Editor : public CScriptToolInterface {
 public:
  explicit Editor(const std::string& name) { EXPECT_TRUE(Create(name)); }
  Block Read() {
    Block copy(Base::File::CFileMapping::kSize);
    EXPECT_TRUE(Access([&](uint8_t* bytes) { std::memcpy(copy.data(), bytes, copy.size()); }));
    return copy;
  }
  void Write(const Block& block) {
    EXPECT_TRUE(Access([&](uint8_t* bytes) { std::memcpy(bytes, block.data(), block.size()); }));
  }
};

std::string FieldText(const Block& block) {
  return std::string(reinterpret_cast<const char*>(block.data() + Interface::kScriptName));
}

int32_t CommandId(const Block& block) {
  int32_t id;
  std::memcpy(&id, block.data() + Interface::kCommandId, 4);
  return id;
}

TEST(ScriptTool, WithoutTheSwitchTheGameIsNotConnected) {
  const std::string name = UniqueName("Plain");
  Editor editor(name);
  Block block(Base::File::CFileMapping::kSize, 0);
  std::memcpy(block.data() + Interface::kScriptName, "req.txt", 8);
  editor.Write(block);
  {
    CScriptToolHelper helper(name);
    helper.Initialize();
    EXPECT_FALSE(helper.IsConnected());
    EXPECT_EQ(helper.GetRequestedScript(), "");
    EXPECT_EQ(helper.GetArgumentCount(), 0);
    helper.SetScriptName("other.txt");
    helper.SetCommandId(5);
    const Block seen = editor.Read();
    EXPECT_EQ(seen[Interface::kClientAlive], 1);  // the client exists in every run
    EXPECT_EQ(FieldText(seen), "req.txt");
    EXPECT_EQ(CommandId(seen), 0);
    EXPECT_EQ(seen[Interface::kStarted], 0);
  }
  EXPECT_EQ(CScriptToolHelper::GetInstance(), CScriptToolHelper::Instance());
  const Block after = editor.Read();
  EXPECT_EQ(after[Interface::kClientAlive], 0);
  EXPECT_EQ(after[Interface::kEnded], 0);
  EXPECT_EQ(after[Interface::kEndedToo], 0);
}

// The game's side runs as a process of its own, started with the command line an editor gives
// a game; the block's name and the test to run come through the environment.
constexpr char kChildBlockVariable[] = "VOST_SCRIPT_TOOL_BLOCK";

TEST_IN_OWN_PROCESS(ScriptToolGame, ReportsWhatItPlays) {
  const char* name = std::getenv(kChildBlockVariable);
  ASSERT_TRUE(name) << "started only by its parent test";
  std::string commandLine = GetCommandLineA();
  Base::AppFrame::CAppInitializer initializer(nullptr, nullptr, commandLine.data(), 1);
  CScriptToolHelper helper(name);
  helper.Initialize();
  if (Base::AppFrame::CAppInitializer::GetArgument(1) != "SCRIPT_TOOL_EXECUTE") {
    EXPECT_FALSE(helper.IsConnected());
    return;
  }
  ASSERT_TRUE(helper.IsConnected());
  if (helper.GetArgumentCount() == 0) {
    EXPECT_EQ(helper.GetRequestedScript(), "scr\\play.txt");  // the preview takes the request
    return;
  }
  EXPECT_EQ(helper.GetArgumentCount(), 2);
  EXPECT_EQ(helper.GetArgument(0), "a.txt");
  EXPECT_EQ(helper.GetArgument(1), "b.txt");
  // The editor filled the whole field without a NUL: the read stops at its end.
  EXPECT_EQ(helper.GetRequestedScript(), std::string(Interface::kScriptNameSize, 'r'));
  helper.SetScriptName(std::string(Interface::kScriptNameSize, 'x'));  // too long: refused
  EXPECT_EQ(helper.GetRequestedScript(), std::string(Interface::kScriptNameSize, 'r'));
  helper.SetScriptName("scr\\play.txt");
  EXPECT_EQ(helper.GetRequestedScript(), "scr\\play.txt");
  helper.SetCommandId(1234);
  EXPECT_EQ(Editor(name).Read()[Interface::kClientAlive], 1);
}

// Runs the game's side with these arguments; its exit code.
DWORD RunGame(const std::string& name, const std::string& arguments) {
  return vost::test::RunChildTest({.test = "ScriptToolGame.*",
                                   .arguments = arguments,
                                   .environment = {{kChildBlockVariable, name}},
                                   .filterInEnvironment = true});
}

TEST(ScriptTool, GameAndEditorShareTheBlock) {
  const std::string name = UniqueName("Shared");
  Editor editor(name);
  Block block(Base::File::CFileMapping::kSize, 0xEE);
  std::memset(block.data() + Interface::kScriptName, 'r', Interface::kScriptNameSize);
  for (uint32_t mark : {Interface::kStarted, Interface::kEnded, Interface::kEndedToo}) block[mark] = 0;
  editor.Write(block);

  EXPECT_EQ(RunGame(name, "SCRIPT_TOOL_EXECUTE a.txt b.txt"), 0u);
  const Block seen = editor.Read();
  EXPECT_EQ(seen[Interface::kClientAlive], 0);
  EXPECT_EQ(FieldText(seen), "scr\\play.txt");
  EXPECT_EQ(CommandId(seen), 1234);
  EXPECT_EQ(seen[Interface::kStarted], 1);
  EXPECT_EQ(seen[Interface::kEnded], 1);
  EXPECT_EQ(seen[Interface::kEndedToo], 1);
  // The game wrote nothing else: the rest of the request and the editor's bytes are as they were.
  const uint32_t afterName = Interface::kScriptName + 13;
  EXPECT_EQ(Block(seen.begin() + afterName, seen.begin() + Interface::kCommandId), Block(Interface::kCommandId - afterName, 'r'));
  for (uint32_t untouched : {0u, 2u, 3u, 270u, 400u, 541u, 543u}) EXPECT_EQ(seen[untouched], 0xEE) << untouched;

  EXPECT_EQ(RunGame(name, "SCRIPT_TOOL_EXECUTE"), 0u);
  Block marks = editor.Read();
  marks[Interface::kStarted] = marks[Interface::kEnded] = marks[Interface::kEndedToo] = 0;
  editor.Write(marks);
  EXPECT_EQ(RunGame(name, "script_tool_execute a.txt"), 0u);
  EXPECT_EQ(editor.Read(), marks);  // a game not in script-tool mode leaves the marks alone
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
