// FrameReuse on its own, with a queue and a back buffer of its own: which frames it draws again,
// which rows, what it tells Present to copy, and when the raster threads may start early.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/d3d8/CommandQueue.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/FrameReuse.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/Surface.h"

namespace vost::d3d8 {
namespace {

constexpr int kSide = 64;
constexpr uint32_t kBlack = 0xFF000000u, kSentinel = 0xFF123456u;
constexpr RECT kArea{0, 0, kSide, kSide};

// Rows [top, bottom) of the back buffer cleared to `color`.
struct Band {
  int top, bottom;
  uint32_t color;
};

class FrameReuseTest : public ::testing::Test {
 protected:
  // The back buffer as the device makes it: no device to count it, never locked here.
  FrameReuseTest()
      : m_BackBuffer(com::ComPtr<Surface>::Adopt(new Surface(nullptr, nullptr, *FindPixelFormat(D3DFMT_X8R8G8B8), kSide,
                                                             kSide, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false,
                                                             false))) {}

  void Start(FrameShortcut mode) {
    DeviceProfile profile = DefaultProfile();
    profile.frameShortcut = mode;
    m_Reuse.emplace(profile, m_Queue);
    m_Reuse->SetBackBuffer(m_BackBuffer.Get());
    m_Reuse->SetTarget(m_BackBuffer.Get());
  }

  // A frame as the device records it: a clear of the whole back buffer, then each band's clear.
  // Returns what Record answered for each command (may the threads start early).
  std::vector<bool> Record(const std::vector<Band>& bands) {
    const TargetView target = m_BackBuffer->Pixels().Target();
    const PixelRect whole{0, 0, kSide, kSide};
    std::vector<bool> early = {m_Reuse->Record(Digest(whole, kBlack), whole, whole)};
    m_Queue.AddClear(target, whole, kBlack, early.back());
    for (const Band& band : bands) {
      const PixelRect rows{0, band.top, kSide, band.bottom};
      early.push_back(m_Reuse->Record(Digest(rows, band.color), rows));
      m_Queue.AddClear(target, rows, band.color, early.back());
    }
    return early;
  }

  FrameReuse::Frame Present(const std::vector<Band>& bands, const RECT& area = kArea) {
    Record(bands);
    return m_Reuse->Present(area);
  }

  uint32_t Pixel(int row) const { return m_BackBuffer->Pixels().Target().Row(row)[kSide / 2]; }
  // A pixel of every row that drawing any row would overwrite.
  void MarkRows() {
    for (int y = 0; y < kSide; ++y) m_BackBuffer->Pixels().Target().Row(y)[kSide / 2] = kSentinel;
  }

  static uint64_t Digest(const PixelRect& rect, uint32_t color) {
    return (uint64_t(rect.top) << 48) ^ (uint64_t(rect.bottom) << 32) ^ color;
  }

  CommandQueue m_Queue{1};
  com::ComPtr<Surface> m_BackBuffer;
  std::optional<FrameReuse> m_Reuse;
};

const std::vector<Band> kFrame = {{16, 24, 0xFFFF0000u}, {40, 48, 0xFF00FF00u}};

TEST_F(FrameReuseTest, AFirstFrameIsDrawnWholeAndCopiedWhole) {
  Start(FrameShortcut::kOn);
  const FrameReuse::Frame frame = Present(kFrame);
  EXPECT_TRUE(frame.copies);
  EXPECT_FALSE(frame.verify);
  EXPECT_EQ(FrameReuse::Runs({{0, kSide}}), frame.rows);
  EXPECT_EQ(kBlack, Pixel(0));
  EXPECT_EQ(0xFFFF0000u, Pixel(20));
  EXPECT_EQ(0xFF00FF00u, Pixel(44));
  EXPECT_EQ(0, m_Reuse->Counts().repeated);
}

TEST_F(FrameReuseTest, AFrameThatRepeatsTheKeptOneIsNeitherDrawnNorCopied) {
  Start(FrameShortcut::kOn);
  Present(kFrame);
  MarkRows();
  const FrameReuse::Frame frame = Present(kFrame);
  EXPECT_FALSE(frame.copies);
  EXPECT_FALSE(frame.verify);
  EXPECT_EQ(1, m_Reuse->Counts().repeated);
  for (int y = 0; y < kSide; ++y) ASSERT_EQ(kSentinel, Pixel(y)) << "row " << y << " drawn again";
  EXPECT_TRUE(m_Queue.Empty());
}

TEST_F(FrameReuseTest, AFrameThatDiffersInOneBandDrawsAndCopiesOnlyItsRows) {
  Start(FrameShortcut::kOn);
  Present(kFrame);
  MarkRows();
  const FrameReuse::Frame frame = Present({{16, 24, 0xFFFF0000u}, {40, 48, 0xFF0000FFu}});
  EXPECT_TRUE(frame.copies);
  EXPECT_EQ(1, m_Reuse->Counts().partial);
  ASSERT_FALSE(frame.rows.empty());
  for (const auto& [top, bottom] : frame.rows) {
    EXPECT_LE(top, 40);
    EXPECT_GE(bottom, 48);
  }
  EXPECT_EQ(0xFF0000FFu, Pixel(44));
  EXPECT_EQ(kSentinel, Pixel(20)) << "a band that repeats the kept frame's was drawn again";
  EXPECT_EQ(kSentinel, Pixel(0));
}

TEST_F(FrameReuseTest, VerifyingDrawsARepeatedFrameAndSaysSo) {
  Start(FrameShortcut::kVerify);
  Present(kFrame);
  MarkRows();
  const FrameReuse::Frame frame = Present(kFrame);
  EXPECT_TRUE(frame.verify);
  EXPECT_EQ(1, m_Reuse->Counts().repeated);
  EXPECT_EQ(0xFFFF0000u, Pixel(20));
  EXPECT_EQ(kBlack, Pixel(0));
  m_Reuse->Differed();
  EXPECT_EQ(1, m_Reuse->Counts().differing);
}

// Every case that must draw the whole frame again: the shortcut off, the kept frame forgotten (a
// lost device), another area presented, the back buffer changed since (a lock).
TEST_F(FrameReuseTest, AFrameIsDrawnWholeWhereTheKeptOneCannotStandForIt) {
  const struct {
    const char* name;
    FrameShortcut mode;
    void (*between)(FrameReuse&, Surface&);
    RECT area;
  } cases[] = {
      {"off", FrameShortcut::kOff, [](FrameReuse&, Surface&) {}, kArea},
      {"forgotten", FrameShortcut::kOn, [](FrameReuse& reuse, Surface&) { reuse.ForgetKeptFrame(); }, kArea},
      {"another area", FrameShortcut::kOn, [](FrameReuse&, Surface&) {}, RECT{0, 0, kSide / 2, kSide}},
      {"back buffer changed", FrameShortcut::kOn, [](FrameReuse&, Surface& back) { back.Pixels().Changed(); }, kArea},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.mode);
    Present(kFrame);
    c.between(*m_Reuse, *m_BackBuffer);
    MarkRows();
    const FrameReuse::Frame frame = Present(kFrame, c.area);
    EXPECT_TRUE(frame.copies);
    EXPECT_EQ(FrameReuse::Runs({{0, kSide}}), frame.rows);
    EXPECT_EQ(0, m_Reuse->Counts().repeated);
    EXPECT_EQ(0, m_Reuse->Counts().partial);
    EXPECT_EQ(kBlack, Pixel(0));
    EXPECT_EQ(0xFFFF0000u, Pixel(20));
  }
}

// The threads wait while the recorded commands are still the kept frame's, and may start from the
// first that differs.
TEST_F(FrameReuseTest, TheThreadsMayStartEarlyOnlyOnceTheFrameCannotRepeat) {
  Start(FrameShortcut::kOn);
  EXPECT_EQ(std::vector<bool>({true, true, true}), Record(kFrame)) << "nothing kept yet";
  m_Reuse->Present(kArea);
  EXPECT_EQ(std::vector<bool>({false, false, true}), Record({{16, 24, 0xFFFF0000u}, {40, 48, 0xFF0000FFu}}));
  m_Reuse->Present(kArea);
}

}  // namespace
}  // namespace vost::d3d8
