/*
 * Checks CFont as a value and as a drawing tool: defaults, copying and comparison, measuring text
 * with GetTextExtent, and drawing it with TextOut. Drawing goes to the device context of a
 * CDIBSection filled with a known colour, and the pixels are read back after ReleaseDC. Measuring
 * and drawing share one rule: each line takes the font height plus the line spacing.
 */
#include <gtest/gtest.h>

#include "sdk/graphics2d/font/Font.h"
#include "sdk/graphics2d/surface/DIBSection.h"

using namespace VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

TEST(Font, DefaultsCopiesAndFaces) {
  CFont font;
  EXPECT_EQ(font.m_FaceName, "ＭＳ ゴシック");
  EXPECT_EQ(font.m_Height, 12);
  EXPECT_EQ(font.m_Quality, ANTIALIASED_QUALITY);
  EXPECT_EQ(font.m_TextColor, 0xFF000000u);
  EXPECT_EQ(font.m_BackColor, 0xFFFFFFFFu);
  CFont copy = font;
  EXPECT_TRUE(copy == font);
  copy.SetFaceType(3);
  EXPECT_EQ(copy.m_FaceName, "ＭＳ Ｐ明朝");
  EXPECT_FALSE(copy == font);
  // Type 0 is the default face, so the copy equals the original again.
  copy.SetFaceType(0);
  EXPECT_TRUE(copy == font);
  // Font smoothing is on while fonts exist.
  BOOL smoothing = FALSE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
  EXPECT_TRUE(smoothing);
}

TEST(Font, ExtentCountsLinesAndSpacing) {
  CFont font;
  font.m_Height = 16;
  font.m_LineSpacing = 3;
  const SIZE one = font.GetTextExtent("A");
  EXPECT_EQ(one.cy, 16 + 3);
  EXPECT_GT(one.cx, 0);
  const SIZE two = font.GetTextExtent("A\nB");
  EXPECT_EQ(two.cy, 2 * (16 + 3));
  const SIZE trailing = font.GetTextExtent("A\n");
  // The line feed opens a second, empty line: it adds 19 to the height and nothing to the width.
  EXPECT_EQ(trailing.cy, 2 * (16 + 3));
  EXPECT_EQ(trailing.cx, one.cx);
  const SIZE wide = font.GetTextExtent("A\nあいう");
  // The width is that of the widest line, not the sum of the lines.
  EXPECT_EQ(wide.cx, font.GetTextExtent("あいう").cx);
  // A lead byte takes the line feed with it: one line.
  EXPECT_EQ(font.GetTextExtent(std::string("\x82\x0A", 2)).cy, 16 + 3);
  EXPECT_EQ(font.GetTextExtent("").cx, 0);
  // Empty text has no line at all, unlike the empty line after a line feed.
  EXPECT_EQ(font.GetTextExtent("").cy, 0);
}

// Rows of the section that hold any non-white pixel.
std::vector<bool> InkedRows(CDIBSection& s) {
  std::vector<bool> rows(static_cast<size_t>(s.GetSize().cy), false);
  for (LONG y = 0; y < s.GetSize().cy; ++y)
    for (LONG x = 0; x < s.GetSize().cx; ++x)
      if ((s.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) rows[y] = true;
  return rows;
}

TEST(Font, LinesAreDrawnEveryHeightPlusSpacing) {
  CFont font;
  font.m_LineSpacing = 4;
  font.m_Transparent = true;
  CDIBSection s;
  // The default height 12 plus spacing 4 puts lines at 0, 16 and 32, so 48 rows hold all three.
  ASSERT_TRUE(s.Create(40, 48, false, false, 20, 0));
  s.Fill(0xFFFFFFFF);
  HDC dc = s.GetDC();
  EXPECT_TRUE(font.TextOut("■\n\n■", dc));
  s.ReleaseDC();
  const std::vector<bool> rows = InkedRows(s);
  auto any = [&](int from, int to) {
    for (int y = from; y < to; ++y)
      if (rows[y]) return true;
    return false;
  };
  EXPECT_TRUE(any(0, 12));    // first line
  EXPECT_FALSE(any(12, 32));  // the empty middle line at 16 draws nothing
  EXPECT_TRUE(any(32, 44));   // third line at 32
}

TEST(Font, OpaqueDrawsBackgroundTransparentKeepsIt) {
  for (bool transparent : {false, true}) {
    CFont font;
    font.m_Transparent = transparent;
    CDIBSection s;
    ASSERT_TRUE(s.Create(40, 20, false, false, 22, 0));
    s.Fill(0xFF123456);
    HDC dc = s.GetDC();
    font.TextOut("漢", dc);
    s.ReleaseDC();
    // The corner of the cell is background: white when opaque, untouched when transparent.
    EXPECT_EQ(s.GetPixel(0, 0) & 0xFFFFFF, transparent ? 0x123456u : 0xFFFFFFu);
    // Counts pixels whose blue byte is below 0x40. Neither background qualifies, with 0x56 in
    // 0x123456 and 0xFF in white, so what is counted comes from the glyph.
    int black = 0;
    for (LONG y = 0; y < 12; ++y)
      for (LONG x = 0; x < 12; ++x) black += (s.GetPixel(x, y) & 0xFF) < 0x40;
    EXPECT_GT(black, 5);
  }
}

}  // namespace
