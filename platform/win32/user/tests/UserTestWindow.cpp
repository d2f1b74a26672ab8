/*
 * Records the messages that test windows receive, and checks presented frames against a reference
 * scaling worked out here. The recording procedure appends to one shared log before default
 * handling; tests clear that log, cause something, pump, then filter it by message. For pictures,
 * a frame is presented, captured back and compared pixel by pixel with the reference.
 */
#include <gtest/gtest.h>

#include "platform/win32/user/tests/UserTestWindow.h"

#include "platform/win32/user/Present.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vost::user::test {

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Received received{window, message, wParam, lParam, {}};
  // Only for these two messages does lParam point to a CREATESTRUCTA; the others leave `create`
  // zeroed.
  if (message == WM_NCCREATE || message == WM_CREATE) received.create = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
  // Logged before the default procedure runs, so messages it sends in turn (WM_DESTROY out of
  // WM_CLOSE) follow their cause.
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

namespace {

// The parts of target pixel `i` of `to` that source pixels of `from` take along one axis, as
// (index, part) pairs.
std::vector<std::pair<int, double>> Parts(int i, int from, int to) {
  // The centre's source pixel counts whole: from 32 to 64, target 3 takes 3.5 * 32 / 64 = 1.75, so
  // index 1.
  if (to >= from) return {{int(std::floor((i + 0.5) * from / to)), 1.0}};
  std::vector<std::pair<int, double>> parts;
  // From 100 to 64, target 1 covers 1.5625 to 3.125: source pixels 1, 2 and 3 get 0.28, 0.64 and
  // 0.08. Dividing by the covered length makes the parts add up to one, so a flat colour stays the
  // same.
  const double left = double(i) * from / to, right = double(i + 1) * from / to;
  for (int k = int(left); k < from && k < right; ++k) {
    const double part = std::min(right, k + 1.0) - std::max(left, double(k));
    if (part > 0) parts.emplace_back(k, part / (right - left));
  }
  return parts;
}

}  // namespace

uint32_t ScaledPixel(const uint32_t* source, int sourceWidth, int sourceHeight, int pitch, int x, int y, int width,
                     int height) {
  const auto across = Parts(x, sourceWidth, width), down = Parts(y, sourceHeight, height);
  uint32_t pixel = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double sum = 0;
    for (const auto& [v, partDown] : down)
      for (const auto& [u, partAcross] : across)
        sum += partAcross * partDown * double(source[size_t(v) * size_t(pitch) + size_t(u)] >> shift & 0xFF);
    // The weights add up to one, so the rounded sum stays within 255 and cannot spill into the
    // next byte.
    pixel |= uint32_t(std::lround(sum)) << shift;
  }
  return pixel;
}

bool NearPixel(uint32_t shown, uint32_t expected, uint32_t mask) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((shown & mask) >> shift & 0xFF), b = int((expected & mask) >> shift & 0xFF);
    if (std::abs(a - b) > 1) return false;
  }
  return true;
}

int PixelsNotShown(HWND window, const std::vector<uint32_t>& frame, int width, int height, int& shownWidth,
                   int& shownHeight, bool again) {
  std::vector<uint32_t> shown;
  auto present = again ? VostPresentAgainToWindow : VostPresentToWindow;
  // The present calls take the row distance in bytes, ScaledPixel in pixels. A failed present
  // skips the capture.
  if (!present(window, frame.data(), width, height, width * 4, FALSE) ||
      !VostCaptureWindow(window, shown, shownWidth, shownHeight))
    return -1;
  // The mask below leaves the top byte out of the comparison.
  int wrong = 0;
  for (int y = 0; y < shownHeight; ++y)
    for (int x = 0; x < shownWidth; ++x)
      wrong += !NearPixel(shown[size_t(y) * shownWidth + x],
                          ScaledPixel(frame.data(), width, height, width, x, y, shownWidth, shownHeight), 0xFFFFFF);
  return wrong;
}

}  // namespace vost::user::test
