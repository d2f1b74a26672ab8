/*
 * Copies the demo data into a scratch folder, makes that the current directory and lets a CG
 * manager load layers from it by their file names. The fixture's configuration and texture pool
 * are handed to the manager by address, so they have to outlive it. One test loads still, glasses
 * and animated layers under separate ids, then checks their sizes and a full round of an
 * animation. The other records the quads of the small capture and measures their corners.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime2.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace VostGameSDK4th::GameLibrary;
using DemoData::CgLayerFiles;

// The demo data written into a folder of its own and loaded there by the CG manager.
class CgLayerDataTest : public GameBaseTesting::GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    m_Folder = vost::test::MakeScratchFolder("vost-cgdemo");
    ASSERT_TRUE(DemoData::CopyOfDemoData(m_Folder.string(), ""));
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Config.m_ScreenWidth = 1280;
    m_Config.m_ScreenHeight = 720;
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    m_Manager = std::make_unique<CTalkCgImageManager>(&m_Config, &m_Pool);
  }
  void TearDown() override {
    m_Manager.reset();
    // Has to come before the removal, as the scratch folder is still the current directory here.
    SetCurrentDirectoryA(m_SavedFolder);
    std::filesystem::remove_all(m_Folder);
    GameBaseFixture::TearDown();
  }
  // Returns both sides as a pair, so one comparison covers width and height; they stay 0 if the
  // manager writes nothing.
  std::pair<int, int> Size(int id) {
    int w = 0, h = 0;
    m_Manager->GetImageSize(id, &w, &h);
    return {w, h};
  }

  char m_SavedFolder[MAX_PATH] = {};
  std::filesystem::path m_Folder;
  CConfigData m_Config;
  VostGameSDK4th::GameBase::CTexturePool m_Pool;
  std::unique_ptr<CTalkCgImageManager> m_Manager;
};

TEST_F(CgLayerDataTest, EveryPictureLoadsIntoItsLayerKind) {
  ASSERT_TRUE(m_Manager->LoadImage(100, true, CgLayerFiles::kBackground));
  ASSERT_TRUE(m_Manager->LoadImageGlasses2(1101, true, CgLayerFiles::kBackgroundGlasses));
  ASSERT_TRUE(m_Manager->LoadImage(200, true, CgLayerFiles::kCharacter));
  ASSERT_TRUE(m_Manager->LoadImageGlasses2(1201, true, CgLayerFiles::kCharacterGlasses));
  ASSERT_TRUE(m_Manager->LoadImageAnime(5000, true, CgLayerFiles::kStrip, CgLayerFiles::kStripFrames, -4, true));
  ASSERT_TRUE(m_Manager->LoadImageAnime2(5001, CgLayerFiles::kAnimeText, 1000, true));
  EXPECT_EQ((std::pair{1280, 720}), Size(100));
  EXPECT_EQ(Size(200), Size(1201));
  // An animated strip reports a single frame, unlike the sheet checked next.
  EXPECT_EQ((std::pair{160, 160}), Size(5000));
  EXPECT_EQ((std::pair{256, 128}), Size(5001));  // the whole sheet
  EXPECT_EQ(17, m_Manager->GetImage(1201)->GetType());
  // The sparkle's eight frames of four updates each come round again.
  auto* sparkle = static_cast<CTalkCgImageAnime2*>(m_Manager->GetImage(5001));
  // Update 31 still falls in frame 7 (31 / 4 = 7); update 32 moves on to frame 8, which wraps to
  // 0.
  for (int i = 0; i < 4 * 8; ++i) sparkle->Update();
  EXPECT_EQ(0, sparkle->GetCurrentFrame());
  EXPECT_TRUE(sparkle->IsCreated());
}

TEST_F(CgLayerDataTest, ThumbnailsDrawTheSmallCopies) {
  ASSERT_TRUE(m_Manager->LoadImageAnime(5000, true, CgLayerFiles::kStrip, CgLayerFiles::kStripFrames, 1, false));
  ASSERT_TRUE(m_Manager->LoadImage(200, true, CgLayerFiles::kCharacter));
  m_Manager->EndInMotion(5000);
  m_Manager->EndInMotion(200);
  StartRecording();
  m_Manager->DrawCaptureSmall();
  const auto quads = DrawnQuads();
  // Asserted because the checks below index both quads. They come in drawing order, not loading
  // order: the strip was loaded first but is quad 1.
  ASSERT_EQ(2u, quads.size());
  // Each small copy is drawn back at its picture's size: the character, then the lamp's first frame.
  EXPECT_NEAR(320.0f, quads[0][1].x - quads[0][0].x, 1e-3);
  EXPECT_NEAR(160.0f, quads[1][1].x - quads[1][0].x, 1e-3);
  // Texture coordinates run from 0 to 1 over the padded width, so the cell spans 20 / 128 =
  // 0.15625. Drawn 160 wide, the 20-pixel cell is enlarged eight times.
  EXPECT_NEAR(20.0f / 128.0f, quads[1][1].u - quads[1][0].u, 1e-4);  // a 20-pixel cell of the padded copy
}

}  // namespace
