/*
 * Spawn appends a spark to a list, Update ages the sparks and drops the finished ones, and
 * DrawPlaced adds each to the screen. Ageing and darkening run on separate counters, so a spark
 * drawn more than once per update darkens sooner but lives just as long. Load must come before
 * Spawn, which takes the spark's rectangle from the picture's size.
 */
#include "sdk/gamelibrary/cg/SparkTexture.h"

#include "sdk/base/math/Random.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

namespace {
constexpr int kFadeSteps = 30;
constexpr int kLifeSteps = 35;
}  // namespace

void CSparkTexture::Load() {
  m_ImageA.CreateFromFile("zanobj\\zan006-000.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  m_ImageB.CreateFromFile("zanobj\\zan006-001.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CSparkTexture::Release() {
  m_ImageA.Release();
  m_ImageB.Release();
  m_Sparks.clear();
}

void CSparkTexture::Spawn(int x, int y) {
  Base::Math::CRandom random;
  // The seed is a millisecond clock, so sparks spawned at the same reading share the same picture.
  random.Seed(timeGetTime());
  SPARK spark;
  spark.centerX = x;
  spark.centerY = y;
  spark.imageA = (random.GetRandom() & 1) == 1;
  spark.fade.Set(256, 0, kFadeSteps);
  spark.life.Set(0, 30, kLifeSteps);
  const SIZE size = (spark.imageA ? m_ImageA : m_ImageB).GetSize();
  spark.dest = RECT{x - size.cx / 2, y - size.cy / 2, x + size.cx / 2, y + size.cy / 2};
  spark.src = RECT{0, 0, size.cx, size.cy};
  m_Sparks.push_back(spark);
}

void CSparkTexture::Update() {
  for (SPARK& spark : m_Sparks) {
    spark.life.Increment();
    if (spark.life.IsEnd()) spark.alive = false;
  }
  m_Sparks.remove_if([](const SPARK& spark) { return !spark.alive; });
}

void CSparkTexture::DrawPlaced(const GameBase::SPRITE_PLACEMENT& placement) {
  for (SPARK& spark : m_Sparks) {
    // Counted before the picture check, so the fade advances even for a spark that cannot be
    // drawn.
    spark.fade.Increment();
    G3D::CD3DTexture& image = spark.imageA ? m_ImageA : m_ImageB;
    if (!image.IsCreated()) continue;
    const G3D::RECTF dest = placement.Place(float(spark.dest.left + m_OffsetX), float(spark.dest.top + m_OffsetY),
                                            float(spark.dest.right + m_OffsetX), float(spark.dest.bottom + m_OffsetY));
    const G3D::RECTF src{float(spark.src.left), float(spark.src.top), float(spark.src.right), float(spark.src.bottom)};
    // The additive blend weighs by colour, not alpha: the fade darkens the colour.
    const DWORD grey = DWORD(std::clamp(spark.fade.GetValue(), 0, 255));
    // Grey fills the three colour bytes alike: 128 gives 0xFF808080, half strength.
    image.DrawAddRect(dest, src, 0xFF000000 | grey * 0x010101);
  }
}

}  // namespace VostGameSDK4th::GameLibrary
