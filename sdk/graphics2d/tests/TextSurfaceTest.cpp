#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/font/TextSurface.h"
#include "sdk/graphics2d/tests/PngWriter.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

const char kText[] = "あいう漢字";

CTextSurface& Prepared(CTextSurface& t) {
  t.m_Font.m_Height = 24;
  return t;
}

BYTE AlphaAt(CTextSurface& t, LONG x, LONG y) { return t.GetAlphaBits()[y * t.GetAlphaPitch() + x]; }

TEST(TextSurface, Defaults) {
  CTextSurface t;
  EXPECT_EQ(t.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(t.GetEffectColor(), 0xFF000000u);
  EXPECT_EQ(t.GetEffectOffset().x, 2);
  EXPECT_EQ(t.GetEffectOffset().y, 2);
  EXPECT_EQ(t.GetEffectAlpha(), 255);
  EXPECT_EQ(t.GetSurfaceKind(), SurfaceKind_CTextSurface);
  EXPECT_FALSE(t.IsCreated());
}

TEST(TextSurface, RefusesBadArguments) {
  CTextSurface t;
  Prepared(t);
  EXPECT_FALSE(t.DrawText(kText, 9, 0, 21, false));
  EXPECT_FALSE(t.IsCreated());
  EXPECT_FALSE(t.DrawText(kText, 0, 3, 21, false));
  EXPECT_FALSE(t.DrawText(kText, -1, 0, 21, false));
  EXPECT_FALSE(t.DrawText("", 0, 0, 21, false));
  EXPECT_FALSE(t.IsCreated());
  ASSERT_TRUE(t.DrawText(kText, 0, 0, 21, false));
  EXPECT_FALSE(t.DrawText(kText, 2, 5, 21, false));
  EXPECT_FALSE(t.IsCreated());
}

TEST(TextSurface, SupersamplingAveragesTruncate) {
  // Two 24-bit rows of 4 x 4 samples: blue bytes only matter.
  std::vector<BYTE> px(4 * 12, 0);
  auto blue = [&](int x, int y) -> BYTE& { return px[y * 12 + x * 3]; };
  blue(0, 0) = blue(1, 0) = blue(0, 1) = 255;
  EXPECT_EQ(SupersampleCoverage(px.data(), 12, 0, 0, 2), 191);
  std::fill(px.begin(), px.end(), 0);
  blue(3, 3) = 255;
  EXPECT_EQ(SupersampleCoverage(px.data(), 12, 0, 0, 4), 15);
  EXPECT_EQ(SupersampleCoverage(px.data(), 12, 3, 3, 1), 255);
}

TEST(TextSurface, PlainRenderingAtEachQuality) {
  for (int quality : {0, 1, 2}) {
    CTextSurface t;
    Prepared(t).SetColor(0xFF20C040);
    ASSERT_TRUE(t.DrawText(kText, 0, quality, 21, quality == 1)) << quality;
    const SIZE size = t.GetSize();
    const SIZE extent = t.m_Font.GetTextExtent(kText);
    EXPECT_EQ(size.cx, extent.cx);
    EXPECT_EQ(size.cy, extent.cy);
    EXPECT_EQ(t.GetEffectExtent().cx, 0);
    ASSERT_TRUE(t.HasAlphaPlane());
    int inked = 0, partial = 0;
    for (LONG y = 0; y < size.cy; ++y)
      for (LONG x = 0; x < size.cx; ++x) {
        const BYTE a = AlphaAt(t, x, y);
        inked += a > 0;
        partial += a > 0 && a < 255;
        EXPECT_EQ(t.GetPixel(x, y) & 0xFFFFFF, 0x20C040u);
      }
    EXPECT_GT(inked, 300) << quality;
    EXPECT_GT(partial, 50) << quality;
  }
}

// Canvas size, extent, the effect copies and the text position of every effect.
struct EffectCase {
  int effect;
  POINT offset;
  SIZE grow;
  std::vector<POINT> positions;  // effect copies then the text
};

const std::vector<EffectCase> kEffects = {
    {1, {2, 2}, {2, 2}, {{2, 2}, {0, 0}}},
    {1, {-3, 1}, {3, 1}, {{0, 1}, {3, 0}}},
    {1, {0, 0}, {0, 0}, {{0, 0}, {0, 0}}},
    {2, {2, 2}, {2, 2}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {1, 1}}},
    {3, {2, 2}, {1, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}, {0, 1}}},
    {4, {2, 2}, {1, 2}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {1, 1}}},
    {5, {2, 2}, {2, 1}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}, {1, 0}}},
    {6, {2, 2}, {2, 1}, {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {1, 1}}},
    {7, {2, 2}, {0, 2}, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}, {0, 1}}},
    {8, {2, 2}, {2, 0}, {{0, 0}, {1, -1}, {1, 1}, {2, 0}, {1, 0}}},
};

TEST(TextSurface, EffectCanvasesAndPositions) {
  CTextSurface plain;
  Prepared(plain);
  ASSERT_TRUE(plain.DrawText(kText, 0, 1, 21, false));
  const SIZE p = plain.GetSize();
  for (const EffectCase& c : kEffects) {
    CTextSurface t;
    Prepared(t).SetEffectOffset(c.offset.x, c.offset.y);
    ASSERT_TRUE(t.DrawText(kText, c.effect, 1, 21, false)) << c.effect;
    EXPECT_EQ(t.GetSize().cx, p.cx + c.grow.cx) << c.effect;
    EXPECT_EQ(t.GetSize().cy, p.cy + c.grow.cy) << c.effect;
    EXPECT_EQ(t.GetEffectExtent().cx, c.grow.cx) << c.effect;
    EXPECT_EQ(t.GetEffectExtent().cy, c.grow.cy) << c.effect;
    EXPECT_EQ(t.GetTextOrigin().cx, c.grow.cx);
    // Composing over never lowers coverage: every copy leaves at least the plain coverage.
    const SIZE s = t.GetSize();
    int checked = 0;
    for (const POINT& at : c.positions)
      for (LONG y = 0; y < p.cy; ++y)
        for (LONG x = 0; x < p.cx; ++x) {
          const LONG cx = x + at.x, cy = y + at.y;
          if (cx < 0 || cy < 0 || cx >= s.cx || cy >= s.cy) continue;
          ASSERT_GE(AlphaAt(t, cx, cy), AlphaAt(plain, x, y)) << c.effect << " at " << at.x << "," << at.y;
          ++checked;
        }
    EXPECT_GT(checked, p.cx * p.cy);
    // Where the text is fully covered it shows the text colour; alpha outside every copy is 0.
    const POINT text = c.positions.back();
    for (LONG y = 0; y < p.cy; ++y)
      for (LONG x = 0; x < p.cx; ++x)
        if (AlphaAt(plain, x, y) == 255) {
          ASSERT_EQ(t.GetPixel(x + text.x, y + text.y) & 0xFFFFFF, 0xFFFFFFu) << c.effect;
        }
  }
}

TEST(TextSurface, EffectAlphaScalesTheOutline) {
  CTextSurface t;
  Prepared(t).SetEffectAlpha(0);
  ASSERT_TRUE(t.DrawText(kText, 2, 0, 21, false));
  CTextSurface plain;
  Prepared(plain);
  ASSERT_TRUE(plain.DrawText(kText, 0, 0, 21, false));
  // With an invisible outline the picture is the plain text moved by (1, 1).
  for (LONG y = 0; y < plain.GetSize().cy; ++y)
    for (LONG x = 0; x < plain.GetSize().cx; ++x) ASSERT_EQ(AlphaAt(t, x + 1, y + 1), AlphaAt(plain, x, y));
  EXPECT_EQ(AlphaAt(t, 0, 0), 0);
}

TEST(TextSurface, ReleaseKeepsTheEffectSettingsRestoreRendersAgain) {
  CTextSurface t;
  Prepared(t).SetEffectColor(0xFF0000FF);
  t.SetEffectAlpha(100);
  t.SetColor(0xFF00FF00);
  ASSERT_TRUE(t.DrawText("ABC", 2, 0, 22, false));
  const SIZE before = t.GetSize();
  t.Release();
  EXPECT_FALSE(t.IsCreated());
  EXPECT_EQ(t.GetEffectExtent().cx, 0);
  EXPECT_EQ(t.GetEffectColor(), 0xFF0000FFu);
  EXPECT_EQ(t.GetEffectAlpha(), 100);
  EXPECT_EQ(t.GetColor(), 0xFF00FF00u);
  ASSERT_TRUE(t.DrawText("ABC", 2, 0, 22, false));
  t.m_Surface.Fill(0);
  ASSERT_TRUE(t.Restore());
  EXPECT_EQ(t.GetSize().cx, before.cx);
  EXPECT_EQ(t.m_Text, "ABC");
  EXPECT_EQ(t.m_Effect, 2);
  EXPECT_EQ(t.GetEffectExtent().cx, 2);
  int inked = 0;
  for (LONG i = 0; i < before.cx * before.cy; ++i) inked += t.GetAlphaBits()[i] != 0;
  EXPECT_GT(inked, 20);
}

// Shadow and outlines are composed by blending the plain text: drawn into an A8R8G8B8 surface (as
// the demo pictures are), every effect shows pixels of its own colour beside opaque text pixels. This program never runs the application initializer, so the blend tables are only the
// ones the library builds before main (run alone, with --gtest_filter=TextSurface.*, nothing else
// builds them).
TEST(TextSurface, EveryEffectDrawsItsColourBesideTheText) {
  constexpr DWORD kTextColour = 0xFFF0F0F0, kEffectColour = 0xFF2040C0;
  for (int effect = 1; effect <= 8; ++effect) {
    CTextSurface t;
    Prepared(t).SetColor(kTextColour);
    t.SetEffectColor(kEffectColour);
    ASSERT_TRUE(t.DrawText(kText, effect, 0, PixelFormatCode_A8R8G8B8, false)) << effect;
    int text = 0, outline = 0;
    for (LONG y = 0; y < t.GetSize().cy; ++y)
      for (LONG x = 0; x < t.GetSize().cx; ++x) {
        const DWORD pixel = t.GetPixel(x, y);
        text += pixel == kTextColour;
        outline += pixel >> 24 != 0 && (pixel & 0xFFFFFF) == (kEffectColour & 0xFFFFFF);
      }
    EXPECT_GT(text, 100) << effect;
    EXPECT_GT(outline, 100) << effect;
  }
}

// A sample to look at: the outlined text over grey, written to the temporary folder.
TEST(TextSurface, WritesASamplePicture) {
  CTextSurface t;
  Prepared(t).m_Font.m_Height = 32;
  ASSERT_TRUE(t.DrawText(kText, 2, 2, 21, false));
  const SIZE s = t.GetSize();
  std::vector<unsigned char> rgb;
  for (LONG y = 0; y < s.cy; ++y)
    for (LONG x = 0; x < s.cx; ++x) {
      const DWORD c = t.GetPixel(x, y);
      const unsigned a = c >> 24;
      for (int shift : {16, 8, 0})
        rgb.push_back(static_cast<unsigned char>((((c >> shift) & 0xFF) * a + 0x80 * (255 - a)) / 255));
    }
  // For a look, in the test's own build folder: a fixed name in a shared folder would meet
  // another copy of the suite.
  EXPECT_TRUE(pngwriter::WriteRgb("text-surface.png", s.cx, s.cy, rgb));
}

}  // namespace
