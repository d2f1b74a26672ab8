/*
 * Checks the surface-level and plane-level entry points of the transition blits on surfaces small
 * enough to count pixel by pixel. With a black destination and a white source, the number of white
 * pixels tells how much of the picture a level let through. The recording surfaces also count
 * locks and keep what the destination was told about the last blit: source, level, opacity, clip
 * and written rectangle. That lets the tests tell three outcomes apart: refused by a check with
 * nothing reported, refused for its format with an empty rectangle reported, and carried out.
 */
#include "sdk/graphics3d/transition/TransBltSurface.h"

#include "sdk/graphics2d/kernels/tests/RecordingSurface.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

using Graphics2D::Testing::RecordingSurface;

// RECT has no comparison of its own; a vector can be compared and is printed number by number on a
// mismatch.
std::vector<LONG> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Loops over cases call SetUp by hand to get fresh surfaces. It leaves the blts counter alone, so
// a test that expects an exact number of reports per case has to zero it itself.
class TransBltSurfaceTest : public Graphics2D::Testing::KernelTest {
 protected:
  // An 8x8 X8R8G8B8 destination in black and a white source of the same size.
  TransBltSurfaceTest() : m_Dst(8, 8, 22), m_Src(8, 8, 22) {}
  void SetUp() override {
    KernelTest::SetUp();
    m_Dst.Fill(0xFF000000);
    m_Src.Fill(0xFFFFFFFF);
    // Zeroed after the fills, so locks taken while filling are not charged to the blit under test.
    m_Dst.locks = m_Dst.unlocks = m_Src.locks = m_Src.unlocks = 0;
  }
  // The mask drops the top byte, so whatever a kernel leaves there in an X8R8G8B8 pixel does not
  // affect the count.
  static int PixelsOf(RecordingSurface& surface, uint32_t rgb) {
    int count = 0;
    const SIZE size = surface.GetSize();
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) count += (surface.Pixel(x, y) & 0xFFFFFF) == rgb;
    return count;
  }
  static int WhitePixels(RecordingSurface& surface) { return PixelsOf(surface, 0xFFFFFF); }
  static int BlackPixels(RecordingSurface& surface) { return PixelsOf(surface, 0); }
  // Compares locks with unlocks instead of a fixed number, so it holds for a blit refused before
  // locking as well as for one carried out.
  void ExpectLocksReleased() {
    EXPECT_EQ(m_Dst.locks, m_Dst.unlocks);
    EXPECT_EQ(m_Src.locks, m_Src.unlocks);
  }

  RecordingSurface m_Dst, m_Src;
};

TEST_F(TransBltSurfaceTest, EachFamilyReachesItsKernel) {
  // Levels beyond the ends act like the ends for TransBit1: 5000 fills all 64 pixels as 1024 does,
  // and -5 writes none, as 0 does. TransBit2 already lets 4 of the 64 through at level 0.
  const struct { decltype(&TransBit1BltSurfaceAt) entry; int level; int white; } cases[] = {
      {&TransBit1BltSurfaceAt, 1024, 64},  {&TransBit1BltSurfaceAt, 5000, 64}, {&TransBit1BltSurfaceAt, 0, 0},
      {&TransBit1BltSurfaceAt, -5, 0},     {&TransBit2BltSurfaceAt, 0, 4},     {&TransBit2BltSurfaceAt, 1024, 64},
      {&TransBit3BltSurfaceAt, 1024, 64},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_TRUE(c.entry(&m_Src, &m_Dst, false, c.level, 0, 0)) << c.level;
    EXPECT_EQ(c.white, WhitePixels(m_Dst)) << c.level;
    EXPECT_EQ(1, m_Dst.blts);
    // The level is reported as passed in, not limited: 5000 stays 5000 and -5 arrives as
    // 0xFFFFFFFB.
    EXPECT_EQ(DWORD(c.level), m_Dst.lastValue);
    EXPECT_EQ(255, m_Dst.lastOpacity);
    ExpectLocksReleased();
    m_Dst.blts = 0;
  }
  // The noise families move whole source pixels: what lands is white, never a blend. Their runs are
  // drawn from a clock-seeded generator, so only at level 1023 (runs of two from the edge on) is
  // every pixel sure to be written.
  for (auto entry : {&TransZyamiZyami1BltSurfaceAt, &TransZyamiZyami2BltSurfaceAt}) {
    for (int level : {1000, 1023}) {
      SetUp();
      EXPECT_TRUE(entry(&m_Src, &m_Dst, false, level, 0, 0));
      // A blended pixel would be neither pure white nor pure black, and the two counts would then
      // add up to less than 64.
      EXPECT_EQ(64, WhitePixels(m_Dst) + BlackPixels(m_Dst)) << level;
      if (level == 1023) {
        EXPECT_EQ(64, WhitePixels(m_Dst));
      }
      ExpectLocksReleased();
    }
  }
}

TEST_F(TransBltSurfaceTest, ChecksFailInTheirOrderWithNoPixelTouched) {
  Graphics2D::CDIB notCreated;
  RecordingSurface unlockable(8, 8, 22);
  unlockable.lockable = false;
  const RECT all{0, 0, 8, 8};
  // Each row breaks one condition and keeps the others good. The empty rectangles have equal
  // edges: left and right are both 3 in one, top and bottom both 4 in the other.
  const struct { const char* what; Graphics2D::ISurface* src; Graphics2D::ISurface* dst; RECT srcRect, clip; } cases[] = {
      {"null source", nullptr, &m_Dst, all, all},
      {"null destination", &m_Src, nullptr, all, all},
      {"source not created", &notCreated, &m_Dst, all, all},
      {"destination not created", &m_Src, &notCreated, all, all},
      {"empty source rectangle", &m_Src, &m_Dst, {3, 0, 3, 8}, all},
      {"empty clip rectangle", &m_Src, &m_Dst, all, {0, 4, 8, 4}},
      {"source lock refused", &unlockable, &m_Dst, all, all},
      {"destination lock refused", &m_Src, &unlockable, all, all},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_FALSE(TransBit1BltSurface(c.src, c.dst, false, 1024, 0, 0, c.srcRect, c.clip)) << c.what;
    EXPECT_FALSE(TransZyamiZyami2BltSurfaceRect(c.src, c.dst, false, 1024, 0, 0, c.srcRect, c.clip)) << c.what;
    EXPECT_EQ(0, WhitePixels(m_Dst)) << c.what;
    EXPECT_EQ(0, m_Dst.blts) << c.what;
    // If the destination refuses its lock, a lock already held on m_Src must be given back; a
    // leftover would show here.
    ExpectLocksReleased();
  }
  SetUp();
  EXPECT_FALSE(TransBit2BltSurfaceAt(nullptr, &m_Dst, false, 1024, 0, 0));
  EXPECT_FALSE(TransBit2BltSurfaceFull(&m_Src, nullptr, false, 1024, 0, 0, all));
  EXPECT_EQ(0, m_Src.locks + m_Dst.locks);
}

TEST_F(TransBltSurfaceTest, UnsupportedFormatsLeaveTheDestinationAndReportNothingWritten) {
  BYTE dst[4 * 4] = {}, src[4 * 4] = {};
  for (DWORD other : {28u, 103u, 19u, 31u}) {
    EXPECT_FALSE(TransBit1BltBits(22, other, false, dst, src, nullptr, nullptr, 0, 0, 16, 16, 0, 0, 1024, 4, 1, 4, 1, 0,
                                  0, {0, 0, 4, 1}, {0, 0, 4, 1}));
    EXPECT_FALSE(TransZyamiZyami1BltBits(other, 22, false, dst, src, nullptr, nullptr, 0, 0, 16, 16, 0, 0, 1024, 4, 1,
                                         4, 1, 0, 0, {0, 0, 4, 1}, {0, 0, 4, 1}));
  }
  // An alpha-only source: refused, nothing written, the hook told so.
  RecordingSurface alphaOnly(8, 8, 28);
  ASSERT_TRUE(alphaOnly.IsCreated());
  EXPECT_FALSE(TransBit3BltSurfaceAt(&alphaOnly, &m_Dst, false, 1024, 0, 0));
  EXPECT_EQ(0, WhitePixels(m_Dst));
  // Unlike a failed check, which reports nothing, a refused format still reports the blit once.
  EXPECT_EQ(1, m_Dst.blts);
  EXPECT_EQ(Corners(RECT{0, 0, 0, 0}), Corners(m_Dst.written));
  ExpectLocksReleased();
  // A supported pair on planes reaches its kernel.
  std::fill(std::begin(src), std::end(src), 0xFF);
  EXPECT_TRUE(TransBit1BltBits(22, 22, false, dst, src, nullptr, nullptr, 0, 0, 16, 16, 0, 0, 1024, 4, 1, 4, 1, 0, 0,
                               {0, 0, 4, 1}, {0, 0, 4, 1}));
  // The refused calls left dst at zero, so this 0xFF comes from the supported call.
  EXPECT_EQ(0xFF, dst[0]);
}

TEST_F(TransBltSurfaceTest, WrittenRectangleAndWholeSurfaceRectangles) {
  RecordingSurface dst(640, 480, 22), src(640, 480, 23);
  ASSERT_TRUE(TransZyamiZyami1BltSurfaceAt(&src, &dst, false, 900, 0, 0));
  EXPECT_EQ(Corners(RECT{0, 0, 640, 480}), Corners(dst.lastSrcRect));
  EXPECT_EQ(Corners(RECT{0, 0, 640, 480}), Corners(dst.lastClip));
  // The rectangle bounds the transfer; at level 900 the noise may still leave pixels inside it
  // unwritten.
  EXPECT_EQ(Corners(RECT{0, 0, 640, 480}), Corners(dst.written));
  EXPECT_EQ(&src, dst.lastSource);
  EXPECT_EQ(900u, dst.lastValue);
  // A point far outside: nothing to transfer, which succeeds, and nothing written.
  EXPECT_TRUE(TransBit1BltSurfaceAt(&m_Src, &m_Dst, false, 1024, 500, 500));
  EXPECT_EQ(0, WhitePixels(m_Dst));
  EXPECT_EQ(Corners(RECT{0, 0, 0, 0}), Corners(m_Dst.written));
  // Part of the source, clipped to part of the destination.
  EXPECT_TRUE(TransBit1BltSurfaceRect(&m_Src, &m_Dst, false, 1024, 2, 2, {0, 0, 8, 8}, {0, 0, 4, 8}));
  EXPECT_EQ(Corners(RECT{2, 2, 4, 8}), Corners(m_Dst.written));
  EXPECT_EQ(12, WhitePixels(m_Dst));
  ExpectLocksReleased();
}

TEST_F(TransBltSurfaceTest, TheFlagChangesNothing) {
  // At position (-1, 1) the source's column 0 and row 6 fall outside, while column 8 and row 0 of
  // the destination get no source pixel.
  RecordingSurface withFlag(9, 7, 23), withoutFlag(9, 7, 23), src(9, 7, 21);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) src.SetPixelValue(x, y, 0x80000000u | DWORD(x * 0x1F3 + y * 0x7A1));
  for (auto entry : {&TransBit1BltSurfaceAt, &TransBit2BltSurfaceAt}) {
    for (int level : {0, 300, 700, 1024}) {
      // Both start from the same colour, so pixels that neither call writes compare equal too.
      withFlag.Fill(0xFF102030);
      withoutFlag.Fill(0xFF102030);
      ASSERT_TRUE(entry(&src, &withFlag, true, level, -1, 1));
      ASSERT_TRUE(entry(&src, &withoutFlag, false, level, -1, 1));
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(withoutFlag.Pixel(x, y), withFlag.Pixel(x, y)) << level;
      EXPECT_EQ(Corners(withoutFlag.written), Corners(withFlag.written));
    }
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
