// The atmosphere layers' pictures, their transparency in ".alp" companions. The noise is a picture of the design screen's size, since the
// layer draws half of it twice as large; the rain streak's pivot is (202, 3) in its 20-row strip
// and the sand grains are drawn about their point (32, 32).
#include <cmath>
#include <cstdint>

#include "tools/demodata/DemoData.h"

namespace DemoData {

namespace {

constexpr float kPi = 3.14159265f;

// A small fixed generator, so the data is the same on every run.
class CSpeckle {
 public:
  uint32_t Next() {
    m_State = m_State * 1664525u + 1013904223u;
    return m_State >> 8;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }

 private:
  uint32_t m_State = 20261212u;
};

uint32_t WithAlpha(uint32_t color, int alpha) { return uint32_t(alpha & 0xFF) << 24 | (color & 0xFFFFFF); }

// Grey specks, short scratches and dust over a transparent 1280 x 720 picture.
CDemoImage Noise() {
  CDemoImage image(1280, 720, 0x00000000);
  CSpeckle random;
  for (int i = 0; i < 24000; ++i) {
    const int grey = 150 + random.Below(106);
    image.Set(random.Below(1280), random.Below(720), WithAlpha(0x010101u * uint32_t(grey), 70 + random.Below(90)));
  }
  for (int i = 0; i < 14; ++i) {
    const int x = random.Below(1280), top = random.Below(720), length = 40 + random.Below(300);
    for (int y = top; y < top + length; ++y) image.Set(x, y, WithAlpha(0xE8E8E8, 60));
  }
  for (int i = 0; i < 60; ++i) image.FillCircle(float(random.Below(1280)), float(random.Below(720)), 1.5f, 0x90303030);
  return image;
}

// A thin bright streak along x, fading in from the tail to the head.
CDemoImage RainStreak() {
  CDemoImage image(256, 6, 0x00000000);
  for (int x = 0; x < 256; ++x) {
    const int ramp = x;
    image.Set(x, 2, WithAlpha(0xE8F0FF, ramp));
    image.Set(x, 3, WithAlpha(0xE8F0FF, ramp));
    image.Set(x, 1, WithAlpha(0xB0C0E0, ramp / 3));
    image.Set(x, 4, WithAlpha(0xB0C0E0, ramp / 3));
  }
  return image;
}

// A grain about (32, 32) with a soft edge.
CDemoImage Grain(float radius, uint32_t color) {
  CDemoImage image(64, 64, 0x00000000);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float d = std::hypot(float(x) - 32.0f, float(y) - 32.0f);
      const float cover = std::fmin(std::fmax(radius + 0.5f - d, 0.0f), 1.0f);
      if (cover > 0.0f) image.Set(x, y, WithAlpha(color, int(cover * 255.0f)));
    }
  return image;
}

// Bands of pale mist whose density waves along the width, seamless from end to end.
CDemoImage Mist() {
  CDemoImage image(1280, 360, 0x00000000);
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 1280; ++x) {
      const float u = float(x) / 1280.0f * 2.0f * kPi;
      const float band = std::sin(float(y) / 360.0f * kPi);
      const float wave = 0.5f + 0.3f * std::sin(3.0f * u + float(y) * 0.03f) + 0.2f * std::sin(7.0f * u);
      image.Set(x, y, WithAlpha(0xD8E0F0, int(band * wave * 150.0f)));
    }
  return image;
}

// The aura character: a head and a body, and the outline around them.
constexpr int kCharaWidth = 320, kCharaHeight = 560;
bool InFigure(int x, int y) {
  const float head = std::hypot(float(x) - 160.0f, float(y) - 110.0f);
  const bool body = y >= 180 && y < 540 && std::abs(x - 160) < 70 + (y - 180) / 6;
  return head < 62.0f || body;
}

CDemoImage AuraFigure() {
  CDemoImage image(kCharaWidth, kCharaHeight, 0x00000000);
  for (int y = 0; y < kCharaHeight; ++y)
    for (int x = 0; x < kCharaWidth; ++x)
      if (InFigure(x, y)) image.Set(x, y, y < 172 ? 0xFFE8C8A8 : (y < 360 ? 0xFF283868 : 0xFF1C2448));
  return image;
}

// Opaque black but for a ring just outside the figure: added over the picture, only the ring shows.
CDemoImage Outline() {
  CDemoImage image(kCharaWidth, kCharaHeight, 0xFF000000);
  for (int y = 0; y < kCharaHeight; ++y)
    for (int x = 0; x < kCharaWidth; ++x) {
      if (InFigure(x, y)) continue;
      bool near = false;
      for (int dy = -4; dy <= 4 && !near; dy += 2)
        for (int dx = -4; dx <= 4 && !near; dx += 2) near = InFigure(x + dx, y + dy);
      if (near) image.Set(x, y, 0xFFFFB040);
    }
  return image;
}

}  // namespace

void WriteAtmosphereData(CDemoDataWriter& writer) {
  writer.WriteImage("sys\\noise2_small.bmp", Noise());
  writer.WriteImage("sys\\rain.bmp", RainStreak());
  // Grains are drawn up to 20 times their size: small dots make near grains soft, far ones specks.
  writer.WriteImage("parts\\0_000_000.bmp", Grain(1.2f, 0xE0C080));
  writer.WriteImage("parts\\0_000_001.bmp", Grain(0.8f, 0xC89858));
  writer.WriteImage("parts\\0_000_002.bmp", Grain(1.6f, 0xF0D8A0));
  writer.WriteImage(kAtmosphereMistPicture, Mist());
  writer.WriteLayerImage(kAtmosphereAuraPicture, AuraFigure());
  writer.WriteImage("chara\\fx_aura_ol.bmp", Outline());
  // Three flame columns behind the figure, their tops at the layer's position.
  writer.WriteText("chara\\fx_aura.txt",
                   "demo aura: flame columns of height, left and right\n#aura_pos\n"
                   "560 0 100\n600 110 210\n560 220 320\n##\n");
}

}  // namespace DemoData
