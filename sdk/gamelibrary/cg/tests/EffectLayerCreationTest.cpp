/*
 * Loads the effect layers through the manager and checks that what GetImage() returns has the
 * right type, the fixture's configuration, the manager as owner and the arguments passed. Failed
 * loads must leave neither a layer nor a saved entry. The last test takes the other way to a
 * layer: a queued request is built by the preloader's pass and then handed over by a matching
 * load.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"
#include "sdk/gamelibrary/cg/TalkCgImageText.h"

#include <functional>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

class EffectLayerCreationTest : public CgManagerFixture {
 protected:
  void SetUp() override {
    CgManagerFixture::SetUp();
    Picture("sys/noise2_small.bmp", 64, 32);
    Picture("fx/grain.bmp", 64, 32);
    Picture("bg/sky.bmp", 100, 50);
    Picture("sys/rain.bmp", 256, 6);
    for (int i = 0; i < 3; ++i) Picture("parts/0_000_00" + std::to_string(i) + ".bmp", 64, 64);
    Picture("chara/hero.bmp", 64, 128);
    Picture("chara/hero_ol.bmp", 64, 128);
    // One row under #aura_pos, matching the single strip that the aura layer is expected to have.
    const std::string aura = "hero\n#aura_pos\n40 4 20\n";
    m_Folder.Write("chara/hero.txt", std::vector<BYTE>(aura.begin(), aura.end()));
  }
};

TEST_F(EffectLayerCreationTest, EachKindIsBuiltByTheManagerWithItsConfigurationAndOwner) {
  GL::CTalkCgImageManager& m = Manager();
  struct Case {
    const char* name;
    int id, type;
    // The loads are deferred so that they run inside the loop, where a failure is reported with
    // the case's name.
    std::function<bool()> load;
  } cases[] = {
      {"noise", 10000, 5, [&] { return m.LoadImageNoise(10000, true, 1280, 720); }},
      {"noise ex", 10001, 6, [&] { return m.LoadImageNoiseEx(10001, true, "fx\\grain.bmp", 1280, 720); }},
      {"scroll x", 20, 9, [&] { return m.LoadImageScrollX(20, true, "bg\\sky.bmp", 1.5f); }},
      {"scroll y", 21, 10, [&] { return m.LoadImageScrollY(21, true, "bg\\sky.bmp", -2.0f); }},
      {"sand", 9998, 11, [&] { return m.LoadImageSand(9998, true, 96, 3, 40); }},
      {"rain", 9997, 7, [&] { return m.LoadImageRain(9997, true, 300, 2, 40); }},
      {"burst", 9996, 8, [&] { return m.LoadImageRainEx(9996, true, 300, 77, 40, 640, 360); }},
      {"aura", 30, 4, [&] { return m.LoadImageAura(30, true, "chara\\hero.bmp", 1); }},
      {"text", 40, 14, [&] { return m.LoadImageText(40, true, "文字", 0xFFFFFFFF, 0xFF000000, 2, 1, 0, 20); }},
  };
  // The ids differ, so the nine layers exist together and can be looked up again after the loop.
  for (const Case& c : cases) {
    ASSERT_TRUE(c.load()) << c.name;
    ITalkCgImageTaskBase* layer = m.GetImage(c.id);
    ASSERT_NE(nullptr, layer) << c.name;
    // The static_casts further down rely on these types.
    EXPECT_EQ(c.type, layer->GetType()) << c.name;
    EXPECT_EQ(&m_Config, layer->m_Config) << c.name;
    EXPECT_EQ(&m, layer->m_Manager) << c.name;
  }
  // The scroll layer holds a configuration pointer of its own besides m_Config, and both must lead
  // to the same object.
  EXPECT_EQ(&m_Config, static_cast<CTalkCgImageScrollX*>(m.GetImage(20))->m_ScrollConfig);
  // One update adds the speed once, so the scroll goes from 0 to 1.5.
  m.GetImage(20)->Update();
  EXPECT_FLOAT_EQ(1.5f, static_cast<CTalkCgImageScrollX*>(m.GetImage(20))->GetScroll());
  // The load's arguments reached the layers.
  int w = 0, h = 0;
  m.GetImage(10000)->GetImageSize(&w, &h);
  EXPECT_EQ(1280, w);
  EXPECT_EQ(720, h);
  // In this load 77 stands just before 40, so taking the wrong argument as the maximum would show
  // here.
  EXPECT_EQ(40, static_cast<CTalkCgImageRainEx*>(m.GetImage(9996))->GetMaxCount());
  EXPECT_EQ(96, static_cast<CTalkCgImageSand*>(m.GetImage(9998))->GetSpeed());
  EXPECT_EQ(1u, static_cast<CTalkCgImageAura*>(m.GetImage(30))->GetAura().GetStrips().size());
  EXPECT_EQ("文字", static_cast<CTalkCgImageText*>(m.GetImage(40))->GetText());
}

TEST_F(EffectLayerCreationTest, AFailedCreateMakesNoLayer) {
  GL::CTalkCgImageManager& m = Manager();
  EXPECT_FALSE(m.LoadImageNoiseEx(10001, true, "fx\\none.bmp", 1280, 720));
  EXPECT_FALSE(m.LoadImageScrollX(20, true, "bg\\none.bmp", 1.0f));
  EXPECT_FALSE(m.LoadImageAura(30, true, "chara\\nobody.bmp", 0));
  // No file is named here: the effect number 9 is what makes the creation fail.
  EXPECT_FALSE(m.LoadImageText(40, true, "字", 0xFFFFFFFF, 0xFF000000, 9, 0, 0, 20));
  // The plain noise load takes no file name, so the picture it depends on has to disappear before
  // it can fail.
  std::filesystem::remove(m_Folder.Path("sys/noise2_small.bmp"));
  EXPECT_FALSE(m.LoadImageNoise(10000, true, 1280, 720));
  for (int id : {10000, 10001, 20, 30, 40}) EXPECT_EQ(nullptr, m.GetImage(id)) << id;
  // A failed load must not be recorded either, or the saved state would list a layer that does not
  // exist.
  EXPECT_TRUE(Saved().m_GraphicsList.empty());
}

TEST_F(EffectLayerCreationTest, AHorizontalScrollReadsTheScreenSizeForItsAnimation) {
  // Set before the load, as the animated distance depends on the screen width: 100 * 1024 / 1280 =
  // 80.
  UseScreen(1024, 576);
  ASSERT_TRUE(Manager().LoadImageScrollX(20, true, "bg\\sky.bmp", 0.0f));
  ITalkCgImageTaskBase* layer = Manager().GetImage(20);
  layer->SetPosition(0, 10);
  layer->SetSpriteInfoAnime3DText("relative_pos_x 100 0 10\n");
  layer->StartSpriteInfoAnime(false);
  // Ending the animation without an update in between puts the layer at the final position. The
  // text moves x alone, so y keeps its 10.
  layer->EndSpriteInfoAnime();
  int x = 0, y = 0;
  layer->GetPosition(&x, &y);
  EXPECT_EQ(80, x);
  EXPECT_EQ(10, y);
}

TEST_F(EffectLayerCreationTest, ThePreloadPassBuildsAWaitingEffectLayer) {
  CgLoadRequest request;
  request.type = TalkCgRequestType_Text;
  request.params.m_Type = TalkCgRequestType_Text;
  request.params.m_FileName = "先読み";
  request.params.m_Color = 0xFFFFFFFF;
  request.params.m_TextEffectColor = 0xFF000000;
  request.params.m_TextEffect = 1;
  request.params.m_Height = 18;
  Manager().GetPreloader().Add(std::move(request));
  // The pass is called directly, so the object is there as soon as the call returns.
  Manager().GetPreloader().RunPass();
  // This takes out a plain pointer; the request goes on owning the object until the load below
  // claims it.
  ITalkCgImageTaskBase* built =
      Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& requests) { return requests.front().object.get(); });
  ASSERT_NE(nullptr, built);
  EXPECT_EQ(14, built->GetType());
  // The arguments repeat the request's text, colours, effect 1 and height 18. That match makes the
  // manager take the waiting object, shown by the equal pointer, and use up the request.
  ASSERT_TRUE(Manager().LoadImageText(40, true, "先読み", 0xFFFFFFFF, 0xFF000000, 1, 0, 0, 18));
  EXPECT_EQ(built, Manager().GetImage(40));
  EXPECT_TRUE(Manager().GetPreloader().WithRequests([](std::list<CgLoadRequest>& requests) { return requests.empty(); }));
}

}  // namespace
}  // namespace GameBaseTesting
