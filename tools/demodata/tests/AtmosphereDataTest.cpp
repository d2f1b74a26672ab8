#include <gtest/gtest.h>

#include "sdk/gamelibrary/cg/tests/CgLayerFixture.h"
#include "sdk/gamelibrary/cg/TalkCgImageAura.h"
#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"
#include "sdk/gamelibrary/cg/TalkCgImageNoise.h"
#include "sdk/gamelibrary/cg/TalkCgImageScroll.h"
#include "tools/demodata/DemoData.h"

namespace {

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

// The atmosphere pictures written into the fixture's folder and loaded there by the layers.
class AtmosphereDataTest : public GameBaseTesting::CgLayerFixture {
 protected:
  void SetUp() override {
    CgLayerFixture::SetUp();
    DemoData::CDemoDataWriter writer(m_Folder.Path(""));
    DemoData::WriteAtmosphereData(writer);
    ASSERT_TRUE(writer.Ok());
  }
};

TEST_F(AtmosphereDataTest, EveryLayerFindsItsPictures) {
  auto noise = Make<CTalkCgImageNoise>();
  EXPECT_TRUE(noise->Create(1280, 720));
  auto mist = Make<CTalkCgImageScrollX>();
  EXPECT_TRUE(mist->Create(DemoData::kAtmosphereMistPicture, 2.0f));
  auto sand = Make<CTalkCgImageSand>();
  sand->Create(100, 0, 10);
  auto rain = Make<CTalkCgImageRain>();
  rain->Create(100, 0, 10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(64, sand->GetPicture(i)->GetSize().cx) << i;
    // The streak's pivot (202, 3) lies inside the strip, whose rows below the picture stay clear.
    EXPECT_LT(202, rain->GetPicture(i)->GetSize().cx);
    EXPECT_NE(0u, G3D::GetTexturePixel(rain->GetPicture(i), 202, 3) >> 24);
  }
  auto aura = Make<CTalkCgImageAura>();
  ASSERT_TRUE(aura->Create(DemoData::kAtmosphereAuraPicture, 0));
  EXPECT_TRUE(aura->GetOutline().IsCreated());
  EXPECT_EQ(3u, aura->GetAura().GetStrips().size());
  // The character is transparent around its figure, by its alpha companion.
  G3D::ITexture* figure = m_Pool.GetTexture(DemoData::kAtmosphereAuraPicture, false);
  ASSERT_NE(nullptr, figure);
  EXPECT_EQ(320, figure->GetSize().cx);
  EXPECT_EQ(0u, G3D::GetTexturePixel(figure, 2, 2) >> 24);
  EXPECT_EQ(0xFFu, G3D::GetTexturePixel(figure, 160, 300) >> 24);
  m_Pool.ReleaseTexture(figure);
}

}  // namespace
