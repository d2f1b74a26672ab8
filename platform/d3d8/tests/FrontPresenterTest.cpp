// FrontPresenter on its own, with a back buffer of its own and frames as FrameReuse would describe
// them: which rows reach the front buffer and the window, a picture the window still reads left
// alone, the window's own picture written where it lends it, and waiting for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "platform/d3d8/FrontPresenter.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/tests/DisplayGate.h"
#include "platform/d3d8/tests/TestWindow.h"

namespace vost::d3d8 {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr RECT kWhole{0, 0, kWidth, kHeight};
constexpr uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u, kBlue = 0x0000FFu;

using Picture = std::vector<uint32_t>;  // kWidth x kHeight colours, alpha dropped

// A frame drawn anew in `rows` (runs [top, bottom)).
FrameReuse::Frame Drawn(FrameReuse::Runs rows, bool verify = false) { return {verify, true, std::move(rows)}; }
const FrameReuse::Frame kNothingDrawn{};

class FrontPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Window = MakeWindow(0);
    ASSERT_NE(nullptr, m_Window);
  }
  void TearDown() override {
    for (HWND window : m_Windows) DestroyWindow(window);
  }

  HWND MakeWindow(int left) {
    HWND window = MakeTestWindow("front", left, kWidth, kHeight);
    if (window) m_Windows.push_back(window);
    return window;
  }

  // Rows [top, bottom) of the back buffer in `color`.
  void Fill(int top, int bottom, uint32_t color) {
    const TargetView back = m_Back.Target();
    for (int y = top; y < bottom; ++y) std::fill(back.Row(y), back.Row(y) + kWidth, color);
  }

  bool Present(FrontPresenter& presenter, HWND window, const FrameReuse::Frame& frame, const RECT& area = kWhole) {
    return presenter.Present(window, m_Back, area, frame, m_NoFade);
  }

  static Picture Front(FrontPresenter& presenter) {
    PixelBuffer copy(*FindPixelFormat(D3DFMT_A8R8G8B8), kWidth, kHeight);
    presenter.CopyTo(copy);
    Picture colours;
    for (UINT y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(copy.Row(y));
      for (int x = 0; x < kWidth; ++x) colours.push_back(row[x] & 0xFFFFFFu);
    }
    return colours;
  }

  // What `window` shows (called on the display thread or off it).
  static Picture Shown(HWND window) {
    Picture shown;
    int width = 0, height = 0;
    if (!VostCaptureWindow(window, shown, width, height) || width != kWidth || height != kHeight) return {};
    for (uint32_t& pixel : shown) pixel &= 0xFFFFFFu;
    return shown;
  }

  // A picture in `color` with rows [top, bottom) in `band`.
  static Picture Banded(uint32_t color, int top = 0, int bottom = 0, uint32_t band = 0) {
    Picture picture(size_t(kWidth) * kHeight, color);
    for (int y = top; y < bottom; ++y) std::fill_n(picture.begin() + y * kWidth, kWidth, band);
    return picture;
  }

  HWND m_Window = nullptr;
  std::vector<HWND> m_Windows;
  PixelBuffer m_Back{*FindPixelFormat(D3DFMT_X8R8G8B8), kWidth, kHeight};
  DeferredBlend m_NoFade;
};

// Headless, the front buffer takes exactly the rows a frame says it drew, in the area presented;
// a frame that drew nothing leaves it as it was.
TEST_F(FrontPresenterTest, HeadlessTheFrontTakesTheRowsAFrameDrewInItsArea) {
  FrontPresenter presenter(false);
  presenter.Reset(kWidth, kHeight, false);
  EXPECT_EQ(Banded(0), Front(presenter)) << "a new front buffer is black";
  const struct {
    const char* name;
    uint32_t back;  // the whole back buffer's colour before the present
    FrameReuse::Frame frame;
    RECT area;
    Picture front;
  } steps[] = {
      {"whole", kRed, Drawn({{0, kHeight}}), kWhole, Banded(kRed)},
      {"one band", kBlue, Drawn({{10, 20}}), kWhole, Banded(kRed, 10, 20, kBlue)},
      {"nothing drawn", kGreen, kNothingDrawn, kWhole, Banded(kRed, 10, 20, kBlue)},
      {"runs reaching outside the area", kGreen, Drawn({{-4, 2}, {40, 60}}), RECT{0, 0, kWidth, 44},
       [] {
         Picture p = Banded(kRed, 0, 2, kGreen);
         std::fill(p.begin() + 10 * kWidth, p.begin() + 20 * kWidth, kBlue);
         std::fill(p.begin() + 40 * kWidth, p.begin() + 44 * kWidth, kGreen);
         return p;
       }()},
      {"columns", kBlue, Drawn({{0, kHeight}}), RECT{16, 8, 48, 24},
       [] {
         Picture p = Banded(kRed, 0, 2, kGreen);
         std::fill(p.begin() + 10 * kWidth, p.begin() + 20 * kWidth, kBlue);
         std::fill(p.begin() + 40 * kWidth, p.begin() + 44 * kWidth, kGreen);
         for (int y = 8; y < 24; ++y) std::fill_n(p.begin() + y * kWidth + 16, 32, kBlue);
         return p;
       }()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Fill(0, kHeight, step.back);
    EXPECT_FALSE(Present(presenter, nullptr, step.frame, step.area));
    ASSERT_EQ(step.front, Front(presenter));
  }
  EXPECT_EQ(0, presenter.FramesWrittenIntoWindows());
}

// A frame drawn again to be compared with the kept one answers whether the front came out other.
TEST_F(FrontPresenterTest, VerifyingTellsWhetherTheFrontCameOutOtherThanItWas) {
  FrontPresenter presenter(false);
  presenter.Reset(kWidth, kHeight, false);
  Fill(0, kHeight, kRed);
  Present(presenter, m_Window, Drawn({{0, kHeight}}));
  EXPECT_FALSE(Present(presenter, m_Window, Drawn({{0, kHeight}}, true))) << "the same frame";
  Fill(30, 31, kGreen);
  EXPECT_TRUE(Present(presenter, m_Window, Drawn({{0, kHeight}}, true))) << "one row other";
  EXPECT_EQ(Banded(kRed, 30, 31, kGreen), Front(presenter));
  WaitForTheDisplayThread();
  EXPECT_EQ(Banded(kRed, 30, 31, kGreen), Shown(m_Window));
}

// The window is told only the rows changed since the frame it shows; each frame still reaches it
// whole, through the front buffer or written straight into the window's own picture where the
// window lends it: from the second frame shown through the front buffer, until the display thread
// takes its picture back (here to show what the window holds). A compared frame, a frame after
// one to another window and after a reset go through the front buffer, which reads back first
// what went past it.
TEST_F(FrontPresenterTest, FramesReachTheWindowWholeThroughEitherPicture) {
  FrontPresenter presenter(false);
  presenter.Reset(kWidth, kHeight, false);
  HWND second = MakeWindow(70);
  ASSERT_NE(nullptr, second);
  enum Before { kNothing, kOtherWindow, kReset };
  const struct {
    int top, bottom;
    uint32_t color;
    Before before;
    bool verify;
    bool written;  // straight into the window's picture
    bool look;     // what the window shows is compared after the frame
    bool readFront;
  } steps[] = {
      {0, kHeight, kRed, kNothing, false, false, true, false},  // the window holds nothing of it yet
      {10, 20, kBlue, kNothing, false, false, false, false},
      {20, 30, kGreen, kNothing, false, true, false, true},
      {0, 5, kBlue, kNothing, false, true, false, false},
      {0, 5, kBlue, kNothing, true, false, false, false},
      {5, 10, kGreen, kNothing, false, true, true, false},
      {5, 10, kRed, kNothing, false, false, false, false},
      {30, 35, kBlue, kOtherWindow, false, false, true, false},
      {35, 40, kRed, kNothing, false, false, false, false},
      {40, 44, kGreen, kNothing, false, true, false, false},
      {12, 14, kGreen, kReset, false, false, false, false},
      {14, 16, kBlue, kNothing, false, true, true, false},
  };
  Picture expected = Banded(0);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const auto& step = steps[i];
    if (step.before == kOtherWindow) {
      ASSERT_FALSE(Present(presenter, second, kNothingDrawn));
      WaitForTheDisplayThread();
      EXPECT_EQ(expected, Shown(second));
    }
    if (step.before == kReset) {
      presenter.Reset(kWidth, kHeight, false);
      expected = Banded(0);
    }
    Fill(step.top, step.bottom, step.color);
    std::fill(expected.begin() + step.top * kWidth, expected.begin() + step.bottom * kWidth, step.color);
    const int writtenBefore = presenter.FramesWrittenIntoWindows();
    EXPECT_FALSE(Present(presenter, m_Window, Drawn({{step.top, step.bottom}}, step.verify)));
    VostFlushDisplayEvents();  // the display thread is idle again: the next frame may be written
    EXPECT_EQ(step.written ? 1 : 0, presenter.FramesWrittenIntoWindows() - writtenBefore);
    if (step.look) {
      EXPECT_EQ(expected, Shown(m_Window));
    }
    if (step.readFront) {
      EXPECT_EQ(expected, Front(presenter));
    }
  }
  EXPECT_EQ(expected, Front(presenter));
  EXPECT_EQ(expected, Shown(m_Window));
}

// The front buffer has two pictures: while the display thread has not yet taken a frame, the next
// is written into the other, and the window shows each as it was presented, in turn. A third
// frame waits until the display thread has taken the first.
TEST_F(FrontPresenterTest, AFrameTheWindowHasNotTakenIsNotOverwrittenByTheNext) {
  FrontPresenter presenter(false);
  presenter.Reset(kWidth, kHeight, false);
  const struct {
    int top, bottom;
    uint32_t color;
  } frames[] = {{0, kHeight, kRed}, {10, 20, kBlue}, {15, 35, kGreen}};
  DisplayGate gate;
  gate.Queue();
  std::vector<Picture> expected, shown(std::size(frames));
  Picture picture = Banded(0);
  std::thread opener;
  for (size_t i = 0; i < std::size(frames); ++i) {
    if (i == 2) {
      EXPECT_FALSE(gate.Passed()) << "presenting waited for the window";
      opener = std::thread([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
      });
    }
    Fill(frames[i].top, frames[i].bottom, frames[i].color);
    std::fill(picture.begin() + frames[i].top * kWidth, picture.begin() + frames[i].bottom * kWidth, frames[i].color);
    expected.push_back(picture);
    Present(presenter, m_Window, Drawn({{frames[i].top, frames[i].bottom}}));
    VostQueueDisplayTask([this, &shown, i] { shown[i] = Shown(m_Window); });
  }
  EXPECT_TRUE(gate.Passed()) << "the third frame did not wait for the window";
  opener.join();
  WaitForTheDisplayThread();
  EXPECT_FALSE(gate.TimedOut());
  for (size_t i = 0; i < std::size(frames); ++i) EXPECT_EQ(expected[i], shown[i]) << "frame " << i;
  EXPECT_EQ(expected.back(), Front(presenter));
}

// Waiting for the window, Present returns only once the display thread has taken the frame;
// otherwise at once.
TEST_F(FrontPresenterTest, PresentWaitsForTheWindowOnlyWhenToldTo) {
  for (const bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "waits" : "does not wait");
    FrontPresenter presenter(waits);
    presenter.Reset(kWidth, kHeight, false);
    Fill(0, kHeight, kBlue);
    DisplayGate gate;
    gate.Queue();
    std::thread opener;
    if (waits)
      opener = std::thread([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
      });
    Present(presenter, m_Window, Drawn({{0, kHeight}}));
    EXPECT_EQ(waits, gate.Passed());
    gate.Open();
    if (opener.joinable()) opener.join();
    WaitForTheDisplayThread();
    EXPECT_FALSE(gate.TimedOut());
    EXPECT_EQ(Banded(kBlue), Shown(m_Window));
  }
}

}  // namespace
}  // namespace vost::d3d8
