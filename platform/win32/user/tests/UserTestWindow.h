// A window whose procedure records what it receives, for the user-layer tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vost::user::test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // The creation parameters of WM_NCCREATE and WM_CREATE, copied while they exist: they live in
  // CreateWindowExA's frame.
  CREATESTRUCTA create;
};

std::vector<Received>& Log();
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers the recording class once and creates a hidden window of it.
HWND CreateRecordingWindow(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, int width = 320, int height = 200);
// Flushes injected events, then dispatches everything queued for the calling thread.
void Pump();
std::vector<Received> Messages(UINT message);

// A frame with a different colour at every pixel, so a row or column out of place shows.
std::vector<uint32_t> Pattern(int width, int height);
// What target pixel (x, y) of a picture `width` x `height` holds, scaled from `source` (`sourceWidth`
// x `sourceHeight`, rows `pitch` pixels apart): along an axis made larger or kept, the source
// pixel under its centre; along one made smaller, the average of those under its area, each by
// the part it covers. Each of the four bytes is worked out alone.
uint32_t ScaledPixel(const uint32_t* source, int sourceWidth, int sourceHeight, int pitch, int x, int y, int width,
                     int height);
// Equal but for the rounding of an average: each byte of `mask` within one.
bool NearPixel(uint32_t shown, uint32_t expected, uint32_t mask = 0xFFFFFFFF);

// Presents `frame` to a top-level window and reads back what the window shows: the pixels that
// are not the frame scaled to the window's picture (ScaledPixel); -1 when
// nothing could be presented or read. `shownWidth` and `shownHeight` get the picture's size.
// `again`: presented as the frame last presented from these pixels.
int PixelsNotShown(HWND window, const std::vector<uint32_t>& frame, int width, int height, int& shownWidth,
                   int& shownHeight, bool again = false);

class RecordingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Window = CreateRecordingWindow();
    ShowWindow(m_Window, SW_SHOW);
    Pump();
    Log().clear();
  }
  void TearDown() override {
    DestroyWindow(m_Window);
    Pump();
  }
  HWND m_Window = nullptr;
};

}  // namespace vost::user::test
