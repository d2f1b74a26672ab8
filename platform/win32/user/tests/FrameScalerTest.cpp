#include <gtest/gtest.h>

#include "platform/win32/user/FrameScaler.h"
#include "platform/win32/user/tests/UserTestWindow.h"

#include <algorithm>
#include <vector>

namespace vost::user::test {
namespace {

// A frame whose every pixel differs from its neighbours: a pixel taken from the wrong row or
// column shows. Rows are `pitch` pixels apart, the padding filled with a colour no pixel has.
struct Frame {
  Frame(int w, int h, int padding = 0) : width(w), height(h), pitch(w + padding), pixels(size_t(pitch) * h, 0xDEADBEEF) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * pitch + x] = uint32_t(0x00010000 * (y * 7 + 1) + 0x00000101 * x);
  }
  PixelRows Rows() const { return PixelRows{pixels.data(), width, height, pitch * 4}; }
  int width, height, pitch;
  std::vector<uint32_t> pixels;
};

// What a target pixel of a scaled frame holds (ScaledPixel).
uint32_t Expected(const Frame& source, int x, int y, int width, int height) {
  return ScaledPixel(source.pixels.data(), source.width, source.height, source.pitch, x, y, width, height);
}
bool Near(uint32_t shown, uint32_t expected, uint32_t mask = 0xFFFFFFFF) { return NearPixel(shown, expected, mask); }

struct ScaleCase {
  int sourceWidth, sourceHeight, sourcePadding, targetWidth, targetHeight, targetPadding;
};

// Made larger (or kept) along an axis, a target pixel takes the source pixel under its centre;
// made smaller, the average of those under its area.
TEST(FrameScalerTest, EveryTargetPixelTakesTheSourcePixelsUnderIt) {
  const ScaleCase cases[] = {
      {64, 48, 0, 64, 48, 0},     // the window's own size: copied as it is
      {32, 24, 3, 64, 48, 5},     // twice as large, both with padded rows
      {40, 30, 0, 100, 73, 0},    // a ratio that is no whole number, differing between the axes
      {128, 96, 0, 50, 37, 2},    // smaller
      {100, 80, 0, 77, 61, 0},    // a little smaller, as a window reframed on a small desktop
      {60, 40, 0, 30, 80, 0},     // narrower and taller
      {80, 60, 0, 80, 150, 0},    // the same width, rows repeated
      {80, 60, 0, 200, 60, 0},    // the same rows, columns repeated
      {1280, 720, 0, 1280, 1024, 0},  // the game's frame on a full-screen 1280x1024 display
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                                    << c.targetHeight);
    const Frame source(c.sourceWidth, c.sourceHeight, c.sourcePadding);
    const int targetPitch = c.targetWidth + c.targetPadding;
    std::vector<uint32_t> target(size_t(targetPitch) * c.targetHeight, 0x12345678);
    FrameScaler scaler;
    // Twice: the second frame runs on the kept column table.
    for (int pass = 0; pass < 2; ++pass)
      scaler.Scale(source.Rows(), target.data(), c.targetWidth, c.targetHeight, targetPitch * 4);
    int wrong = 0;
    for (int y = 0; y < c.targetHeight; ++y) {
      for (int x = 0; x < c.targetWidth; ++x)
        wrong += !Near(target[size_t(y) * targetPitch + x], Expected(source, x, y, c.targetWidth, c.targetHeight));
      for (int x = c.targetWidth; x < targetPitch; ++x) EXPECT_EQ(target[size_t(y) * targetPitch + x], 0x12345678u);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(FrameScalerTest, FollowsTheSourceSizeBetweenFrames) {
  FrameScaler scaler;
  std::vector<uint32_t> target(60 * 40);
  for (const Frame& source : {Frame(30, 20), Frame(45, 20), Frame(60, 40), Frame(30, 20)}) {
    scaler.Scale(source.Rows(), target.data(), 60, 40, 60 * 4);
    EXPECT_TRUE(Near(target[59], Expected(source, 59, 0, 60, 40))) << source.width;
    EXPECT_TRUE(Near(target[size_t(39) * 60 + 31], Expected(source, 31, 39, 60, 40))) << source.width;
  }
}

// Window pictures of other layouts get the frame converted by SDL; each reads back as the
// scaled frame (the 16-bit one to its precision).
TEST(FrameScalerTest, ConvertsIntoPicturesOfOtherLayouts) {
  const Frame source(16, 12);
  const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_BGR888,
                            SDL_PIXELFORMAT_RGB565};
  for (Uint32 format : formats) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 24, 32, format);
    ASSERT_NE(surface, nullptr);
    FrameScaler scaler;
    ASSERT_TRUE(scaler.CopyTo(source.Rows(), surface));
    std::vector<uint32_t> back(32 * 24);
    ASSERT_EQ(SDL_ConvertPixels(32, 24, format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888, back.data(),
                                32 * 4),
              0);
    const uint32_t mask = format == SDL_PIXELFORMAT_RGB565 ? 0xF8FCF8 : 0xFFFFFF;
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) wrong += !Near(back[size_t(y) * 32 + x], Expected(source, x, y, 32, 24), mask);
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(surface);
  }
}

// Kept in shape, a frame stands in the middle of a picture of another shape, scaled as far as the
// picture allows, with black around it; of the same shape it fills the picture.
TEST(FrameScalerTest, AFrameKeptInShapeStandsInTheMiddleWithBlackAround) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
    SDL_Rect inside;
  };
  const Case cases[] = {
      {80, 60, 160, 90, {20, 0, 120, 90}},    // 4:3 on a 16:9 screen: bands left and right
      {160, 90, 80, 60, {0, 7, 80, 45}},      // 16:9 on a 4:3 screen: bands above and below
      {64, 36, 128, 72, {0, 0, 128, 72}},     // the same shape: filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " on " << c.width << "x" << c.height);
    const Frame source(c.sourceWidth, c.sourceHeight);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0x00FF00FF);
    FrameScaler scaler;
    scaler.KeepShape(true);
    const SDL_Rect r = scaler.Placement(c.sourceWidth, c.sourceHeight, c.width, c.height);
    EXPECT_TRUE(r.x == c.inside.x && r.y == c.inside.y && r.w == c.inside.w && r.h == c.inside.h)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // Where the frame does not fill the picture, asked for some rows only it is still drawn whole.
    const bool fills = r.w == c.width && r.h == c.height;
    ASSERT_TRUE(scaler.CopyTo(source.Rows(), surface, fills ? RowSpan{0, c.height} : RowSpan{0, 1}));
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint32_t shown = static_cast<const uint32_t*>(surface->pixels)[size_t(y) * surface->pitch / 4 + x] & 0xFFFFFF;
        const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        wrong += !Near(shown, in ? Expected(source, x - r.x, y - r.y, r.w, r.h) & 0xFFFFFF : 0u, 0xFFFFFF);
      }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(surface);
  }
}

// A page of thin strokes made smaller for a small desktop (800 x 600 into 612 x 459, as in a
// 640 x 480 screen's frame): every line one pixel thin still shows, whatever column or row it
// stands on; taking only the pixel under each centre loses about one in four.
TEST(FrameScalerTest, AOnePixelLineShowsInAFrameMadeSmaller) {
  constexpr int kWidth = 800, kHeight = 600, kShownWidth = 612, kShownHeight = 459;
  std::vector<uint32_t> shown(size_t(kShownWidth) * kShownHeight);
  FrameScaler scaler;
  int lost = 0;
  for (int line = 0; line < 40; ++line) {
    Frame page(kWidth, kHeight);
    std::fill(page.pixels.begin(), page.pixels.end(), 0u);
    const int column = 300 + line, row = 200 + line;
    for (int y = 0; y < kHeight; ++y) page.pixels[size_t(y) * kWidth + column] = 0xFFFFFF;
    for (int x = 0; x < kWidth; ++x) page.pixels[size_t(row) * kWidth + x] = 0xFFFFFF;
    scaler.Scale(page.Rows(), shown.data(), kShownWidth, kShownHeight, kShownWidth * 4);
    // The brightest pixel of the row across the vertical line, and of the column down the
    // horizontal one, away from where they cross.
    uint32_t across = 0, down = 0;
    for (int x = 0; x < kShownWidth; ++x) across = std::max(across, shown[size_t(kShownHeight - 10) * kShownWidth + x] & 0xFF);
    for (int y = 0; y < kShownHeight; ++y) down = std::max(down, shown[size_t(y) * kShownWidth + kShownWidth - 10] & 0xFF);
    lost += across < 0x60 || down < 0x60;
  }
  EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace vost::user::test
