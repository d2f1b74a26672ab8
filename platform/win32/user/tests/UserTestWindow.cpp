#include <gtest/gtest.h>

#include "platform/win32/user/tests/UserTestWindow.h"

#include "platform/win32/user/Present.h"

namespace vost::user::test {

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Received received{window, message, wParam, lParam, {}};
  if (message == WM_NCCREATE || message == WM_CREATE) received.create = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
  Log().push_back(received);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateRecordingWindow(DWORD style, int width, int height) {
  static const ATOM atom = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Recording";
    return RegisterClassExA(&windowClass);
  }();
  (void)atom;
  return CreateWindowExA(0, "Recording", "test", style, 10, 20, width, height, nullptr, nullptr, nullptr, nullptr);
}

void Pump() { VostPumpMessages(); }

std::vector<Received> Messages(UINT message) {
  std::vector<Received> found;
  std::copy_if(Log().begin(), Log().end(), std::back_inserter(found),
               [message](const Received& r) { return r.message == message; });
  return found;
}

std::vector<uint32_t> Pattern(int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint32_t(y << 16 | x << 8 | (x ^ y));
  return pixels;
}

int PixelsNotShown(HWND window, const std::vector<uint32_t>& frame, int width, int height, int& shownWidth,
                   int& shownHeight, bool again) {
  std::vector<uint32_t> shown;
  auto present = again ? VostPresentAgainToWindow : VostPresentToWindow;
  if (!present(window, frame.data(), width, height, width * 4, FALSE) ||
      !VostCaptureWindow(window, shown, shownWidth, shownHeight))
    return -1;
  int wrong = 0;
  for (int y = 0; y < shownHeight; ++y)
    for (int x = 0; x < shownWidth; ++x) {
      const int fromX = (2 * x + 1) * width / (2 * shownWidth), fromY = (2 * y + 1) * height / (2 * shownHeight);
      wrong += (shown[size_t(y) * shownWidth + x] & 0xFFFFFF) != (frame[size_t(fromY) * width + fromX] & 0xFFFFFF);
    }
  return wrong;
}

}  // namespace vost::user::test
