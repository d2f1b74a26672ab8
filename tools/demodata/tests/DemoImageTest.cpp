/*
 * Draws short texts into in-memory images and judges them by their pixels, with no picture files
 * involved. Most tests fill an image with one ground colour, call Text with a box and a style, and
 * measure what differs from the ground. Text's return value is checked alongside: it is the height
 * used, or 0 when nothing was drawn. The later tests change the ground or the style to check
 * blending, faces and outlines.
 */
#include <gtest/gtest.h>

#include <set>

#include "tools/demodata/DemoImage.h"

namespace DemoData {
namespace {

constexpr uint32_t kGround = 0xFF101830, kInk = 0xFFF0F4FF;

// The pixels that differ from `ground`, as a bounding box; empty when none do.
struct Changed {
  // The extremes start reversed, so the first differing pixel sets all four sides. With none,
  // count stays 0 and right stays -1, below left.
  int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Compares exactly, so a faintly blended edge pixel counts as ink too. The right and bottom sides
// are exclusive: a lone pixel at (5, 7) gives left 5, top 7, right 6, bottom 8.
Changed ChangedPixels(const CDemoImage& image, uint32_t ground) {
  Changed c;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.At(x, y) != ground) {
        ++c.count;
        c.left = std::min(c.left, x), c.top = std::min(c.top, y);
        c.right = std::max(c.right, x + 1), c.bottom = std::max(c.bottom, y + 1);
      }
  return c;
}

TEST(DemoImageText, WordsAreInkedInsideTheirBoxAtTheAskedHeight) {
  struct Case {
    const char* text;
    TextStyle::Align align;
  };
  for (const Case& c : {Case{"はじめから", TextStyle::kLeft}, Case{"1280×720", TextStyle::kCentre},
                        Case{"終了", TextStyle::kRight}}) {
    SCOPED_TRACE(c.text);
    CDemoImage image(400, 100, kGround);
    // Getting back the asked 32 shows that the line was not shrunk to fit.
    EXPECT_EQ(image.Text(c.text, 50, 20, 350, 80, {kInk, 32, TextStyle::kGothic, c.align}), 32);
    const Changed ink = ChangedPixels(image, kGround);
    EXPECT_GT(ink.count, 60) << "strokes drawn";
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 350);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 80);
    if (c.align == TextStyle::kLeft) {
      // Glyphs may carry blank space at their sides, so the ink need only start within 10 pixels
      // of the box's edge.
      EXPECT_LT(ink.left, 60);
    } else if (c.align == TextStyle::kRight) {
      EXPECT_GT(ink.right, 340);
    } else {
      // The box's middle is (50 + 350) / 2 = 200; uneven blank space around the glyphs may shift
      // the ink a little.
      EXPECT_LE(std::abs((ink.left + ink.right) / 2 - 200), 6);
    }
  }
}

TEST(DemoImageText, ALineTooLongShrinksUntilItFitsOrIsRefused) {
  const char* line = "このサイズでよろしいですか？";
  CDemoImage image(300, 60, kGround);
  const int height = image.Text(line, 0, 0, 300, 60, {kInk, 40});
  EXPECT_LT(height, 40);
  EXPECT_GE(height, kSmallestTextHeight);
  EXPECT_LE(ChangedPixels(image, kGround).right, 300);
  // Narrower than the smallest height allows: nothing is drawn.
  CDemoImage narrow(100, 60, kGround);
  // A refusal returns 0 and must leave the ground untouched, which the next check proves. Empty
  // text returns 0 as well.
  EXPECT_EQ(narrow.Text(line, 0, 0, 100, 60, {kInk, 40}), 0);
  EXPECT_EQ(ChangedPixels(narrow, kGround).count, 0);
  EXPECT_EQ(narrow.Text("", 0, 0, 100, 60, {kInk, 40}), 0);
}

// A narrow style keeps the asked height and squeezes the line across to the box, as far as the
// narrowest glyphs allow; beyond that it shrinks as any line does.
TEST(DemoImageText, ANarrowLineKeepsItsHeightSqueezedToItsBox) {
  const char* line = "1280×720";
  CDemoImage wide(400, 40, kGround);
  const TextStyle narrow{kInk, 32, TextStyle::kGothic, TextStyle::kCentre, 0, true};
  ASSERT_EQ(wide.Text(line, 0, 0, 400, 40, narrow), 32) << "fits as it is";
  // The width is measured from the ink, so the boxes below follow the font's real glyphs instead
  // of a fixed number.
  const int natural = ChangedPixels(wide, kGround).right - ChangedPixels(wide, kGround).left;
  CDemoImage tight(200, 40, kGround), shrunk(200, 40, kGround);
  // Four fifths is a mild squeeze: ink 150 wide would get a box of 120 and have to fill at least
  // 108 of it. The half-width box further down is too tight for squeezing alone.
  const int box = natural * 4 / 5;
  EXPECT_EQ(tight.Text(line, 0, 0, box, 40, narrow), 32);
  const Changed narrowed = ChangedPixels(tight, kGround);
  EXPECT_LE(narrowed.right, box);
  EXPECT_GE(narrowed.right - narrowed.left, box * 9 / 10) << "the whole line squeezed to the box, its last glyph whole";
  EXPECT_GT(narrowed.bottom - narrowed.top, 20) << "the digits keep their height";
  EXPECT_LT(shrunk.Text(line, 0, 0, box, 40, {kInk, 32}), 32) << "a plain style shrinks instead";
  CDemoImage tiny(200, 40, kGround);
  EXPECT_LT(tiny.Text(line, 0, 0, natural / 2, 40, narrow), 32) << "past the narrowest glyphs it shrinks";
}

TEST(DemoImageText, TheFacesDrawDifferently) {
  CDemoImage gothic(200, 60, kGround), mincho(200, 60, kGround);
  gothic.Text("鐘の音", 0, 0, 200, 60, {kInk, 40, TextStyle::kGothic});
  mincho.Text("鐘の音", 0, 0, 200, 60, {kInk, 40, TextStyle::kMincho});
  int differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) differing += gothic.At(x, y) != mincho.At(x, y);
  EXPECT_GT(differing, 100);
}

// Over the colour key a pixel is inked whole or left keyed: a blend would show green.
TEST(DemoImageText, OverTheColourKeyNoPixelIsHalfGreen) {
  CDemoImage keyed(200, 60, kClear);
  ASSERT_GT(keyed.Text("たたかう", 0, 0, 200, 60, {kInk, 36}), 0);
  std::set<uint32_t> colours;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) colours.insert(keyed.At(x, y));
  // Equality checks both ways: some pixels must be inked, some must stay keyed, and no third
  // colour may appear.
  EXPECT_EQ(colours, (std::set<uint32_t>{kClear, kInk}));
}

// Over a see-through ground the edges keep their coverage as alpha, in the ink's colour.
TEST(DemoImageText, OverSeeThroughGroundTheCoverageBecomesAlpha) {
  CDemoImage clear(200, 60, 0x00000000);
  ASSERT_GT(clear.Text("OK", 0, 0, 200, 60, {kInk, 40}), 0);
  std::set<uint32_t> alphas;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = clear.At(x, y);
      // Pixels with zero alpha show nothing, so their colour is not checked.
      if (p >> 24 == 0) continue;
      alphas.insert(p >> 24);
      EXPECT_EQ(p & 0xFFFFFF, kInk & 0xFFFFFF) << x << "," << y;
    }
  EXPECT_TRUE(alphas.count(0xFF));
  // With 0xFF among them, more than three values means at least three partial coverages.
  EXPECT_GT(alphas.size(), 3u) << "anti-aliased edges";
  EXPECT_FALSE(clear.IsOpaque());
}

TEST(DemoImageText, AnOutlineSurroundsTheStrokes) {
  CDemoImage plain(200, 60, kGround), outlined(200, 60, kGround);
  plain.Text("音楽", 0, 0, 200, 60, {kInk, 36});
  outlined.Text("音楽", 0, 0, 200, 60, {kInk, 36, TextStyle::kGothic, TextStyle::kCentre, 0xFF000000});
  // Darker than the ground: mostly the outline's black.
  int dark = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = outlined.At(x, y);
      // The ground's channels add up to 16 + 24 + 48 = 88, so untouched ground is not counted as
      // dark; the ink is far brighter still.
      dark += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) < 48;
    }
  EXPECT_GT(dark, 100) << "black around the ink";
  EXPECT_GT(ChangedPixels(outlined, kGround).count, ChangedPixels(plain, kGround).count);
}

}  // namespace
}  // namespace DemoData
