#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/scene/StoryRoute.h"
#include "platform/win32/kernel/FileApi.h"
#include "sdk/gamelibrary/talk/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"

namespace DemoData {
namespace {

TEST(StoryScriptDataTest, EveryRouteScriptIsACompiledSceneShowingItsName) {
  const std::string folder = (std::filesystem::temp_directory_path() / "story_script_data").string();
  std::filesystem::remove_all(folder);
  CDemoDataWriter writer(folder);
  WriteStoryScriptData(writer);
  EXPECT_TRUE(writer.Ok());
  const std::vector<std::string> files = Velmora::CStoryRoute::ScriptFiles();
  EXPECT_EQ(writer.FileCount(), int(files.size()));
  for (const char* expected : {"scr\\se_00_00_04.txt", "scr\\VELM_second_round.txt", "scr\\VELM_RPG_cosmo.txt",
                               "scr\\VELM_SCENE42_00_00.txt"})
    EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::ifstream in(writer.Path(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    ASSERT_TRUE(VostGameSDK4th::GameLibrary::ReadCompiledScript(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                 bytes.size(), records));
    const std::string name = file.substr(file.find_last_of('\\') + 1, file.size() - file.find_last_of('\\') - 5);
    const bool shown = std::any_of(records.begin(), records.end(), [&](const auto& record) {
      return record.strArgs[1].find(name.rfind("VELM_", 0) == 0 ? name.substr(5) : name) != std::string::npos;
    });
    EXPECT_TRUE(shown);
  }
  std::filesystem::remove_all(folder);
}

// Laid out as a player's game folder, the glasses content is seen as installed, and the story's
// character has her companion in it; without the loose "check" file it is not.
TEST(StoryScriptDataTest, TheGlassesContentIsInstalledInTheGameFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("story_glasses_" + std::to_string(getpid()));
  fs::remove_all(root);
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
  EXPECT_EQ(config.GlobalData[VostGameSDK4th::GameLibrary::CConfigData::kContentFlags] & 1, 1);
  fs::remove(root / "game" / "check");
  config._CheckContentFiles();
  EXPECT_EQ(config.GlobalData[VostGameSDK4th::GameLibrary::CConfigData::kContentFlags] & 1, 0);
  SetCurrentDirectoryA(saved);
  fs::remove_all(root);
}

}  // namespace
}  // namespace DemoData
