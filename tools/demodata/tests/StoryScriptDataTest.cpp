#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "game/scene/StoryRoute.h"
#include "platform/win32/kernel/FileApi.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

namespace DemoData {
namespace {

constexpr int32_t kShowMsg = 5;  // the talk command code of a message

// The messages of a compiled script: (speaker, line), Shift-JIS.
std::vector<std::pair<std::string, std::string>> Messages(const std::vector<uint8_t>& bytes) {
  std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
  EXPECT_TRUE(VostGameSDK4th::GameLibrary::ReadCompiledScript(bytes.data(), bytes.size(), records));
  std::vector<std::pair<std::string, std::string>> messages;
  for (const auto& record : records)
    if (record.code == kShowMsg)
      messages.emplace_back(record.strArgs[0], record.strArgs[1]);
  return messages;
}

// Every script the route plays is written in the story's sources: each says something of its
// own, in Japanese, and none says the same line as another.
TEST(StoryScriptDataTest, EveryRouteScriptIsAWrittenSceneOfItsOwn) {
  std::vector<DemoScript> scripts;
  std::string error;
  ASSERT_TRUE(AssembleDemoScripts(OpeningScriptSources(), scripts, error)) << error;
  ASSERT_TRUE(AssembleDemoScripts(StoryScriptSources(), scripts, error)) << error;
  std::map<std::string, const DemoScript*> byPath;
  for (const DemoScript& script : scripts) EXPECT_TRUE(byPath.emplace(script.gamePath, &script).second) << script.gamePath;
  std::set<std::string> lines;
  int lineCount = 0;
  const std::vector<std::string> route = Velmora::CStoryRoute::ScriptFiles();
  for (const std::string& file : std::set<std::string>(route.begin(), route.end())) {  // some rows share one
    SCOPED_TRACE(file);
    const auto found = byPath.find(file);
    ASSERT_NE(found, byPath.end()) << "no source";
    const auto messages = Messages(found->second->bytes);
    ASSERT_FALSE(messages.empty());
    for (const auto& [speaker, line] : messages) {
      bool twoByte = false;
      for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(line)) twoByte |= !c.IsSingle();
      EXPECT_TRUE(twoByte) << "Japanese: " << line;
      lines.insert(line);
      ++lineCount;
    }
  }
  // A short story: a few hundred lines, no line said twice.
  EXPECT_GE(lineCount, 200);
  EXPECT_LE(lineCount, 600);
  EXPECT_EQ(int(lines.size()), lineCount);
}

// Laid out as a player's game folder, the glasses content is seen as installed, and the story's
// character has her companion in it; without the loose "check" file it is not.
TEST(StoryScriptDataTest, TheGlassesContentIsInstalledInTheGameFolder) {
  namespace fs = std::filesystem;
  const fs::path root = vost::test::MakeScratchFolder("story_glasses");
  CDemoDataWriter writer((root / "data").string());
  WriteGlassesData(writer);
  ASSERT_TRUE(writer.Ok());
  const std::string companion = VostGameSDK4th::GameLibrary::CharacterCompanionName(kGlassesCharacter);
  EXPECT_EQ(companion, "sys_3\\sc\\a101_100.bmp");
  std::string error;
  ASSERT_TRUE(LayOutGameFolder((root / "data").string(), (root / "game").string(), error)) << error;
  EXPECT_TRUE(fs::exists(root / "game" / "sys_3.pak"));
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA((root / "game").c_str()));
  VostGameSDK4th::GameLibrary::CConfigData config;
  config._CheckContentFiles();
  EXPECT_EQ(config.GlobalData[VostGameSDK4th::GameLibrary::GLOBAL_CONTENT_FLAGS] & 1, 1);
  fs::remove(root / "game" / "check");
  config._CheckContentFiles();
  EXPECT_EQ(config.GlobalData[VostGameSDK4th::GameLibrary::GLOBAL_CONTENT_FLAGS] & 1, 0);
  SetCurrentDirectoryA(saved);
  fs::remove_all(root);
}

}  // namespace
}  // namespace DemoData
