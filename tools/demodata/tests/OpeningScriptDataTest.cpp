#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/menu/SoundViewScene.h"
#include "platform/win32/kernel/FileApi.h"
#include "sdk/base/file/File.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/common/WholeFile.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"
#include "tools/demodata/tests/DemoDataRunFixture.h"
#include "tools/talkscript/TalkScriptText.h"
#include "testsupport/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class OpeningScriptDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = vost::test::MakeScratchFolder("vost-opening");
    fs::create_directories(m_Folder / "sources");
  }
  void TearDown() override { fs::remove_all(m_Folder); }
  void Source(const std::string& name, const std::string& text) {
    std::ofstream(m_Folder / "sources" / name, std::ios::binary) << text;
  }
  std::string Sources() const { return (m_Folder / "sources").string(); }
  fs::path m_Folder;
};

// The route's opening: positions 0-4 and 5, each reassembling from its disassembly to the same
// bytes, with a background, a character, music and voiced lines.
TEST_F(OpeningScriptDataTest, EveryOpeningScriptReassemblesFromItsDisassembly) {
  std::vector<DemoData::DemoScript> scripts;
  std::string error;
  ASSERT_TRUE(DemoData::AssembleDemoScripts(DemoData::OpeningScriptSources(), scripts, error)) << error;
  std::vector<std::string> names;
  for (const auto& script : scripts) {
    names.push_back(script.gamePath);
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    ASSERT_TRUE(VostGameSDK4th::GameLibrary::ReadCompiledScript(script.bytes.data(), script.bytes.size(), records)) << script.gamePath;
    const std::string text = VostGameSDK4th::Tools::DisassembleTalkScript(records);
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> again;
    VostGameSDK4th::Tools::TalkScriptError failure;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript(text, again, failure)) << failure.message;
    EXPECT_EQ(VostGameSDK4th::GameLibrary::WriteCompiledScript(again), script.bytes) << script.gamePath;
    for (const char* part : {"LoadBg", "LoadSc", "PlayBGM", "s2=\"kok_", "s2=\"miy_"})
      EXPECT_NE(text.find(part), std::string::npos) << script.gamePath << " lacks " << part;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"scr\\VELM_SCENE01_00_00.txt", "scr\\se_00_00_00.txt", "scr\\se_00_00_01.txt",
                                             "scr\\se_00_00_02.txt", "scr\\se_00_00_03.txt", "scr\\se_00_00_04.txt"}));
}

TEST_F(OpeningScriptDataTest, OnlyThePpScriptsMayNameTheBlankedBackgrounds) {
  const std::map<std::string, bool> names = {
      {"pp_01_00.txt", true}, {"PP_02_00.txt", true}, {"VELM_pp_03_00.txt", true},
      {"pp_04_00.txt", false}, {"se_00_00_00.txt", false}, {"pp_01_01.txt", false},
  };
  for (const auto& [name, allowed] : names) EXPECT_EQ(DemoData::MayNameBlankedBackgrounds(name), allowed) << name;
  Source("se_00_00_09.txt", "LoadBg s0=\"bg\\\\BG_000_002.bmp\"\n");
  std::vector<DemoData::DemoScript> scripts;
  std::string error;
  EXPECT_FALSE(DemoData::AssembleDemoScripts(Sources(), scripts, error));
  EXPECT_NE(error.find("se_00_00_09.txt"), std::string::npos) << error;
  fs::rename(m_Folder / "sources" / "se_00_00_09.txt", m_Folder / "sources" / "pp_02_00.txt");
  EXPECT_TRUE(DemoData::AssembleDemoScripts(Sources(), scripts, error)) << error;
}

// A refused or malformed source stops the generator, naming it, before anything is written.
TEST_F(OpeningScriptDataTest, ABadSourceStopsTheGeneratorWithNothingWritten) {
  const std::pair<std::string, std::string> bad[] = {
      {"se_00_00_07.txt", "Wait i0=100\nNoSuchCommand i0=1\n"},
      {"se_00_00_08.txt", "LoadBg s0=\"bg\\\\bg_000_000.bmp\"\n"},
  };
  for (const auto& [name, text] : bad) {
    fs::remove_all(m_Folder / "sources");
    fs::create_directories(m_Folder / "sources");
    Source("a_good.txt", "Wait i0=100\n");
    Source(name, text);
    std::string error;
    EXPECT_FALSE(DemoData::WriteDemoData((m_Folder / "game").string(), "", error, Sources()));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(m_Folder / "game"));
  }
}

std::map<std::string, fs::file_time_type> WriteTimes(const fs::path& folder) {
  std::map<std::string, fs::file_time_type> times;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) times[entry.path().string()] = entry.last_write_time();
  return times;
}

std::string FileBytes(const fs::path& path) {
  std::string bytes;
  if (!VostGameSDK4th::Tools::ReadWholeFile(path, bytes)) bytes.clear();
  return bytes;
}

// A second run over the same folder leaves every file as it was.
TEST_F(DemoDataRunTest, ASecondRunRewritesNothing) {
  const fs::path data = s_Folder / "data";
  const auto times = WriteTimes(data);
  EXPECT_GT(times.size(), 50u);
  std::string error;
  ASSERT_TRUE(DemoData::WriteDemoData(data.string(), BaseSettings(), error)) << error;
  EXPECT_EQ(WriteTimes(data), times);
}

// The tests that only read the demo data share one drawing of it, copied with their own settings:
// a copy is what a run over the same base writes, file for file and byte for byte.
TEST_F(DemoDataRunTest, ACopyOfTheSharedDrawingIsWhatARunWrites) {
  const fs::path data = s_Folder / "data", copy = s_Folder / "copy";
  std::string error;
  ASSERT_TRUE(DemoData::CopyOfDemoData(copy.string(), BaseSettings(), error)) << error;
  const auto Files = [](const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> written = Files(data);
  ASSERT_EQ(Files(copy), written);
  for (const std::string& file : written) EXPECT_TRUE(FileBytes(copy / file) == FileBytes(data / file)) << file;
  EXPECT_NE(FileBytes(copy / "cfg" / "init.ini").find("AppName"), std::string::npos) << "the base's own keys are kept";
}

// Pictures cut into cells are multiples of their grids; the preview writes every picture, the
// grid drawn on the cell borders.
TEST_F(DemoDataRunTest, PicturesFitTheirGridsAndEachHasAPreview) {
  const fs::path data = s_Folder / "data", previews = s_Folder / "previews";
  int gridded = 0;
  for (const DemoData::PictureGrid& grid : DemoData::PictureGrids()) {
    std::string path = grid.gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    DemoData::CDemoImage picture(1, 1);
    if (!fs::exists(data / path)) continue;  // written with its scene
    ASSERT_TRUE(DemoData::LoadDemoPicture((data / path).string(), picture)) << path;
    EXPECT_EQ(picture.Width() % grid.columns, 0) << path;
    EXPECT_EQ(picture.Height() % grid.rows, 0) << path;
    ++gridded;
  }
  EXPECT_GE(gridded, 2);
  std::string error;
  const int written = DemoData::WritePreviews(data.string(), previews.string(), error);
  ASSERT_GT(written, 0) << error;
  int pictures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    pictures += entry.is_regular_file() && entry.path().extension() == ".bmp";
  EXPECT_EQ(written, pictures);
  DemoData::CDemoImage strip(1, 1);
  std::string stripPath = DemoData::CgLayerFiles::kStrip;
  std::replace(stripPath.begin(), stripPath.end(), '\\', '/');
  ASSERT_TRUE(DemoData::LoadDemoPicture((previews / stripPath).string(), strip));
  const int cell = strip.Width() / DemoData::CgLayerFiles::kStripFrames;
  EXPECT_EQ(strip.At(cell, strip.Height() / 2), 0xFFFF00FFu);
  EXPECT_EQ(strip.At(cell * 2, 1), 0xFFFF00FFu);
}

// The file names a settings, list or layout file holds: its tokens (split at blanks, tabs and
// commas, "//" comments left out, as the framework's reader splits them) that end in an
// extension. Numbers ("0.25") and the web address have none.
std::vector<std::string> NamedFiles(const std::string& text) {
  static const std::regex kToken(R"re([^\s,]+)re"), kName(R"re(.+\.[A-Za-z][A-Za-z0-9]{1,3})re");
  std::vector<std::string> names;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find("//"));
    for (std::sregex_iterator it(line.begin(), line.end(), kToken), end; it != end; ++it)
      if (std::regex_match(it->str(), kName)) names.push_back(it->str());
  }
  return names;
}

TEST(DemoDataNames, TheNamesOfAFileAreItsTokensThatEndInAnExtension) {
  const std::string text =
      "MsgWinFilename sys\\msgwin.bmp\r\nMsgWaitMarkSpeed 0.250000\r\nDownLoadURL www.example.com/velmora/\r\n"
      "#object\r\npg\\a.bmp,pg\\b.bmp // obj\\commented.bmp\r\n0 obj\\thumb\\ev_001.bmp none 5000 scr\\X.txt\r\n##";
  EXPECT_EQ(NamedFiles(text), (std::vector<std::string>{"sys\\msgwin.bmp", "pg\\a.bmp", "pg\\b.bmp",
                                                        "obj\\thumb\\ev_001.bmp", "scr\\X.txt"}));
}

// Laid out as a player's game folder, every name in every file of cfg\ opens through the game's
// file layer, from an archive or loose; so does every picture the music room loads for the
// tracks cfg\sound_view.ini lists (numbered by the track's place in it).
TEST_F(DemoDataRunTest, EveryFileTheCfgFilesNameIsInTheGameFolder) {
  const fs::path game = s_Folder / "game";
  std::string error;
  ASSERT_TRUE(DemoData::LayOutGameFolder((s_Folder / "data").string(), game.string(), error)) << error;
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(game.c_str()));
  const auto opens = [](const std::string& name) {
    VostGameSDK4th::Base::File::CFile file;
    return file.Load(name) == 1;
  };
  int files = 0, names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(game / "cfg")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    for (const std::string& name : NamedFiles(FileBytes(entry.path()))) {
      ++names;
      EXPECT_TRUE(opens(name)) << entry.path().filename().string() << " names " << name;
    }
  }
  EXPECT_GE(files, 10);
  EXPECT_GE(names, 200);
  VostGameSDK4th::GameLibrary::CConfigData config;
  const int tracks = int(config.GetSoundViewTable().size());
  EXPECT_EQ(tracks, DemoData::kMusicListTracks);
  for (const auto& pictures : {CSoundViewScene::ScenePictures(), CSoundViewScene::TrackPictures(tracks)})
    for (const std::string& picture : pictures) EXPECT_TRUE(opens(picture)) << "the music room loads " << picture;
  SetCurrentDirectoryA(saved);
}

// The preview: see-through pixels over the checkerboard, half-transparent ones blended onto it,
// opaque ones kept, the grid on the cell borders.
TEST(PicturePreviewTest, SeeThroughPartsShowTheCheckerboardAndTheGridIsDrawn) {
  DemoData::CDemoImage picture(60, 40, 0xFF102030);
  picture.Set(1, 1, DemoData::kClear);
  picture.Set(2, 1, 0x80FFFFFF);
  const DemoData::CDemoImage preview = DemoData::PreviewOf(picture, 3, 2);
  EXPECT_EQ(preview.At(5, 5), 0xFF102030u);
  EXPECT_EQ(preview.At(1, 1), 0xFFC8C8C8u);
  EXPECT_EQ(preview.At(2, 1), 0xFFE3E3E3u);
  for (int y : {0, 19, 39}) EXPECT_EQ(preview.At(20, y), 0xFFFF00FFu) << y;
  EXPECT_EQ(preview.At(40, 5), 0xFFFF00FFu);
  EXPECT_EQ(preview.At(10, 20), 0xFFFF00FFu);
  EXPECT_EQ(preview.At(19, 5), 0xFF102030u);
}

// The game folder: every file of the data opens there through the file layer with its bytes
// (from its folder's archive, or loose for the settings and movies); a loose copy an older
// layout left is removed, a writer's own loose file beside it stays, no scratch file is left
// beside the files; a second layout rewrites nothing.
TEST_F(OpeningScriptDataTest, EveryFileOpensFromTheGameFolder) {
  const fs::path data = m_Folder / "data", game = m_Folder / "game";
  const std::map<std::string, std::string> files = {
      {"scr/se_00_00_00.txt", "script"}, {"obj/a001_001.bmp", "cells"}, {"obj/small/a.bmp", "small"},
      {"cfg/init.ini", "AppName x\r\n"}, {"mov/demo.wmv", "movie"}, {"readme.txt", "top"},
  };
  for (const auto& [name, bytes] : files) {
    fs::create_directories((data / name).parent_path());
    std::ofstream(data / name, std::ios::binary) << bytes;
  }
  fs::create_directories(game / "scr");
  std::ofstream(game / "scr" / "se_00_00_00.txt") << "script";  // the copy an older layout left
  std::ofstream(game / "scr" / "mine.txt") << "a writer's own";
  std::string error;
  ASSERT_TRUE(DemoData::LayOutGameFolder(data.string(), game.string(), error)) << error;
  EXPECT_TRUE(fs::exists(game / "scr.pak"));
  EXPECT_TRUE(fs::exists(game / "obj.pak"));
  EXPECT_FALSE(fs::exists(game / "scr" / "se_00_00_00.txt"));
  EXPECT_EQ(FileBytes(game / "scr" / "mine.txt"), "a writer's own");
  EXPECT_EQ(FileBytes(game / "cfg" / "init.ini"), files.at("cfg/init.ini"));
  EXPECT_EQ(FileBytes(game / "mov" / "demo.wmv"), files.at("mov/demo.wmv"));
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(game.c_str()));
  for (const auto& [path, bytes] : files) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '\\');
    VostGameSDK4th::Base::File::CFile file;
    ASSERT_EQ(file.Load(name), 1) << name;
    std::string read(size_t(file.GetSize()), '\0');
    EXPECT_EQ(file.Read(read.data(), 1, unsigned(read.size())), read.size()) << name;
    EXPECT_EQ(read, bytes) << name;
  }
  SetCurrentDirectoryA(saved);
  const auto times = WriteTimes(game);
  for (const auto& [path, time] : times) EXPECT_NE('~', fs::path(path).filename().string().front()) << path;
  ASSERT_TRUE(DemoData::LayOutGameFolder(data.string(), game.string(), error)) << error;
  EXPECT_EQ(WriteTimes(game), times);
}

}  // namespace
