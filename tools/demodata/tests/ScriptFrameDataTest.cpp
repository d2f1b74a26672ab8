/*
 * Writes the frame's scripts and settings through the demo data writer before each test and reads
 * them back from disk. One test looks for exact settings lines; the other collects the file names
 * quoted in the script texts and checks that each is in the pg folder. Both see the bytes as
 * written, line ends included.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

namespace {

// The frame's scripts and settings written into a folder of their own.
class ScriptFrameDataTest : public testing::Test {
 protected:
  void SetUp() override {
    m_Folder = vost::test::MakeScratchFolder("vost-scriptframe");
    DemoData::CDemoDataWriter writer(m_Folder.string());
    DemoData::WriteScriptFrameData(writer);
    ASSERT_TRUE(writer.WriteSettings(""));
    ASSERT_TRUE(writer.Ok());
  }
  void TearDown() override { std::filesystem::remove_all(m_Folder); }
  std::string Read(const std::string& relative) {
    // Binary mode keeps the \r\n that the settings test matches; a file that cannot be opened
    // reads as an empty string.
    std::ifstream file(m_Folder / relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path m_Folder;
};

TEST_F(ScriptFrameDataTest, SettingsNameTheScriptsAndTheThumbnailSize) {
  const std::string settings = Read("cfg/init.ini");
  for (const char* line : {"EntryPointScriptFilename pg\\entry.txt\r\n", "TitleSceneScriptFilename pg\\title.txt\r\n",
                           "SaveSmallImageSizeW 154\r\n", "SaveSmallImageSizeH 86\r\n"})
    EXPECT_NE(std::string::npos, settings.find(line)) << line;
}

// Every file a script names ("pg\\..." in a string, or an include beside it) is in the data.
TEST_F(ScriptFrameDataTest, EveryFileTheScriptsNameIsWritten) {
  // The scripts hold the path with its backslash escaped, so the first pattern wants two of them:
  // "pg\\demo.txt" gives demo.txt.
  const std::regex named(R"re("pg\\\\([a-z0-9_]+\.[a-z]+)")re"), included(R"re(#include "([a-z0-9_]+\.txt)")re");
  int names = 0;
  for (const char* script : {"main.txt", "demo.txt", "entry.txt", "title.txt", "lib.txt"}) {
    const std::string text = Read(std::string("pg/") + script);
    ASSERT_FALSE(text.empty()) << script;
    for (const std::regex* pattern : {&named, &included}) {
      for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it, ++names)
        EXPECT_TRUE(std::filesystem::exists(m_Folder / "pg" / (*it)[1].str())) << script << ": " << (*it)[1];
    }
  }
  // Without this floor the test would pass if the patterns matched nothing; a name found twice
  // counts twice.
  EXPECT_GT(names, 12);
  EXPECT_NE(std::string::npos, Read("pg/main.txt").find("CallScene(\"pg\\\\demo.txt\""));
}

}  // namespace
