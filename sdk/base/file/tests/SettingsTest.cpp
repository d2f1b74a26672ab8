/*
 * Tests two ways of turning text into settings: CInitializerScript, which looks up values by key,
 * and the pair SplitCommandLine and JoinCommandLine. Script text is copied straight into a
 * CScriptReader's buffer, so no file is needed. Command lines are checked twice, once split and
 * once joined and split again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/base/file/CommandLine.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/file/ScriptReader.h"

namespace VostGameSDK4th::Base::AppFrame {
namespace {

CInitializerScript Settings(const std::string& text) {
  File::CScriptReader reader;
  reader._SetBuffer(static_cast<unsigned>(text.size()));
  std::memcpy(reader.m_pBuffer, text.data(), text.size());
  CInitializerScript script;
  script.Read(reader);
  return script;
}

TEST(InitializerScript, LinesBecomeKeysAndValues) {
  const CInitializerScript script = Settings(
      "FPS 30 // frame rate\n"
      "WindowTitle My Game\n"
      "KeyOnly\n"
      "FPS 60\n"
      "Count 12abc\n"
      "Word abc\n"
      "Negative -4\n"
      "UserDataDirectory MyGame\\\n");
  EXPECT_EQ(script.Find("FPS"), "30");
  EXPECT_EQ(script.FindInt("FPS"), 30);  // the first of two wins
  // Only the first token after the key becomes the value, so "Game" is dropped.
  EXPECT_EQ(script.Find("WindowTitle"), "My");
  EXPECT_EQ(script.Find("KeyOnly"), "");
  EXPECT_EQ(script.FindInt("KeyOnly"), 0);
  EXPECT_EQ(script.Find("fps"), "");  // keys are case-sensitive
  // Leading digits are enough for a number; text without any gives 0.
  EXPECT_EQ(script.FindInt("Count"), 12);
  EXPECT_EQ(script.FindInt("Word"), 0);
  EXPECT_EQ(script.FindInt("Negative"), -4);
  EXPECT_EQ(script.Find("Missing"), "");
  EXPECT_EQ(script.Find("UserDataDirectory"), "MyGame\\");
}

// A quote inside an argument closes it only before a blank or the end, so "a"b c" yields a"b c. An
// unclosed quote stays in the text.
TEST(CommandLine, SplitsOnSingleBlanksWithQuotesAndJoinsBack) {
  using A = std::vector<std::string>;
  struct Case {
    const char* text;
    A arguments;
  } cases[] = {
      {"\"C:\\Game Dir\\game.exe\" SCRIPT_TOOL_EXECUTE a.txt", {"C:\\Game Dir\\game.exe", "SCRIPT_TOOL_EXECUTE", "a.txt"}},
      {"prog  x", {"prog", "", "x"}},
      {"prog \"a\"b c\"", {"prog", "a\"b c"}},
      {"prog \"ab", {"prog", "\"ab"}},
      {"prog\ta b", {"prog\ta", "b"}},
      {"prog \"\"", {"prog", ""}},
      {"prog ", {"prog"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(c.arguments).c_str()), c.arguments) << c.text;
  }
  EXPECT_TRUE(SplitCommandLine(nullptr).empty());
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
