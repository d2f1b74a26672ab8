// The talk effects' demo data loaded as the layers load it.
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/gamebase/motion/SpriteTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/cg/Zangeki.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/multimedia/MovieTexture.h"
#include "sdk/sound/AudioFileOGG.h"
#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

#include <algorithm>
#include <filesystem>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

// Holds a scratch folder with freshly written effect data and makes it the process's current
// directory, because the tests open files by relative names such as particle\star.bmp. The manager
// is given the addresses of m_Config and m_Pool, so it is declared after them and must be gone
// before either is.
class CgEffectDataTest : public GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    m_Folder = vost::test::MakeScratchFolder("vost-cgfxdata");
    DemoData::CDemoDataWriter writer(m_Folder.string());
    DemoData::WriteCgEffectData(writer);
    ASSERT_TRUE(writer.Ok());
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    m_OldFolder = cwd;
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.string().c_str()));
    m_Config.m_ScreenWidth = 1280;
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    m_Manager = std::make_unique<CTalkCgImageManager>(&m_Config, &m_Pool);
  }
  void TearDown() override {
    m_Manager.reset();
    // The scratch folder is left before it is deleted: Windows does not remove a directory that is
    // a process's current one, and tests run later in this process would otherwise start in a
    // folder that is gone.
    SetCurrentDirectoryA(m_OldFolder.c_str());
    std::filesystem::remove_all(m_Folder);
    GameBaseFixture::TearDown();
  }

  std::filesystem::path m_Folder;
  std::string m_OldFolder;
  CConfigData m_Config;
  VostGameSDK4th::GameBase::CTexturePool m_Pool;
  std::unique_ptr<CTalkCgImageManager> m_Manager;
};

TEST_F(CgEffectDataTest, EveryEffectFindsItsContent) {
  // Each slash of the table and the parts of the sequences.
  for (int b = 0; b < 12; ++b) {
    // A new object for each number, so a texture left over from the slash before cannot pass for
    // this one's.
    CZangeki2 slash(&m_Config);
    slash.Start(0, b);
    EXPECT_TRUE(slash.m_Sprite.m_Texture.IsCreated()) << b;
  }
  CZangeki1 first(&m_Config);
  first.Start(0, 0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(first.m_Sprite[i].m_Texture.IsCreated()) << i;
  for (const char* sound : {"se\\se_kin01.ogg", "se\\se_kin02.ogg", "se\\se_bun01.ogg", "se\\se_bun02.ogg",
                            "se\\se_nuke25.ogg", "se\\se_gusya.ogg", "se\\se_bakin.ogg"}) {
    VostGameSDK4th::Base::Sound::CAudioFileOGG file;
    EXPECT_TRUE(file.Open(sound)) << sound;
  }
  ParticleInitializeInfo info;
  info.m_ImageFile[0] = "particle\\star.bmp";
  info.m_ImageFile[1] = "particle\\snow.bmp";
  info.m_SpeedFactor = 1.0f;
  info.m_Amount = 1000;
  CTalkCgImageParticle1 particles;
  particles.m_Config = &m_Config;
  EXPECT_TRUE(particles.Create(0, info));
  CTalkCgImageEye eye;
  eye.m_Config = &m_Config;
  eye.m_Manager = m_Manager.get();
  // Asserted rather than expected, since the count of animations below says nothing when the
  // script fails to load.
  ASSERT_TRUE(eye.Load("chara\\eye_blink.txt"));
  EXPECT_EQ(2u, eye.GetAnimations().size());
  VostGameSDK4th::Base::Multimedia::CMovieTexture movie;
  ASSERT_TRUE(movie.Load("mov\\demo.wmv"));
  // Anything from 1.9 to 2.1 passes, so the check does not hang on an exact frame count.
  EXPECT_NEAR(2.0, movie.GetDuration(), 0.1);
}

// The slashes, the cut-ins' parts and the eye layer's figure are drawn over the scene: shrunk onto
// a green screen, each shows its strokes and the green around them, never a box of its own.
TEST_F(CgEffectDataTest, PicturesDrawnOverTheSceneAreClearAroundTheirStrokes) {
  const char* pictures[] = {"zan\\zan000-000.bmp", "zan\\zan000-009.bmp", "zan\\zan004-001.bmp",
                            "zanobj\\zan005-000.bmp", "zanobj\\zan005-001.bmp", "zanobj\\zan005-002.bmp",
                            "zanobj\\zan007-000.bmp", "zanobj\\zan003-000.bmp", "zanobj\\zan002-000.bmp",
                            "zanobj\\zan002-001.bmp", "zanobj\\zan002-002.bmp", "zanobj\\zan002-003.bmp",
                            "zanobj\\zan001-003.bmp", "chara\\eye_body.bmp"};
  constexpr D3DCOLOR kGreen = 0xFF00FF00;
  for (const char* picture : pictures) {
    SCOPED_TRACE(picture);
    VostGameSDK4th::GameBase::CSpriteTexture sprite;
    ASSERT_TRUE(sprite.Load(picture));
    const SIZE size = sprite.m_Texture.GetSize();
    // The smaller ratio makes the whole picture fit both ways: one twice as wide as the client
    // area and just as high gets min(0.5, 1) = 0.5. A picture smaller than the client area is
    // enlarged instead.
    const float scale = std::min(float(kClientWidth) / float(size.cx), float(kClientHeight) / float(size.cy));
    Device()->BeginScene();
    Device()->ClearTarget(kGreen);
    // Point sampling takes one texel for each pixel. A filter that blends neighbours would tint
    // clear pixels beside a stroke, and they would no longer match the green exactly.
    SetFilter(D3DTEXF_POINT);
    sprite.DrawPlaced({scale, 0.0f, 0.0f});
    Device()->EndScene();
    const auto pixels = ReadTarget();
    int green = 0, drawn = 0;
    // Only the rectangle the scaled picture covers is counted. The target beyond it is green from
    // the clear, so counting it would let a solid box pass. The size is cut to whole pixels, 99.6
    // to 99, which leaves out a partly covered last row or column.
    for (int y = 0; y < int(float(size.cy) * scale); ++y)
      for (int x = 0; x < int(float(size.cx) * scale); ++x) {
        // The alpha byte is forced to FF on the pixel read, so colour alone decides: 0x0000FF00
        // still counts as green, while 0xFF01FF00 counts as drawn.
        if ((pixels[size_t(y * kClientWidth + x)] | 0xFF000000) == kGreen)
          ++green;
        else
          ++drawn;
      }
    EXPECT_GT(green, 0) << "the scene shows around the strokes";
    EXPECT_GT(drawn, 0) << "the strokes show";
  }
}

}  // namespace
}  // namespace GameBaseTesting
