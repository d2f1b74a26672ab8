#include "platform/win32/user/Present.h"

#include "platform/win32/user/Display.h"

#include <algorithm>
#include <thread>
#include <vector>

using namespace vost::user;

namespace {

// Waits for the display's next refresh, counted from a fixed start at the display's rate.
void WaitForRefresh() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  int rate = Display::Get().CurrentMode().refreshRate;
  auto period = nanoseconds(1000000000LL / (rate > 0 ? rate : 60));
  auto elapsed = steady_clock::now() - start;
  std::this_thread::sleep_until(start + (elapsed / period + 1) * period);
}

// `changed`: the rows changed since the window was last given these pixels; none: a new picture.
BOOL Present(HWND window, const PixelRows& rows, const std::vector<RowSpan>* changed, BOOL waitVSync) {
  WindowPtr record = WindowTable::Get().Find(window);
  bool child = true;
  if (record) WindowTable::Get().With(record, [&](const WindowRecord& r) { child = r.IsChild(); });
  if (!record || child || !rows.pixels || rows.width <= 0 || rows.height <= 0 || rows.pitch < rows.width * 4)
    return FALSE;
  Display& display = Display::Get();
  const bool shown = display.Present(record, rows, changed);
  if (waitVSync) WaitForRefresh();
  return shown ? TRUE : FALSE;
}

}  // namespace

BOOL VostPresentToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync) {
  return Present(window, {pixels, width, height, pitch}, nullptr, waitVSync);
}

BOOL VostPresentAgainToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync) {
  return VostPresentChangedRowsToWindow(window, pixels, width, height, pitch, nullptr, 0, waitVSync);
}

BOOL VostPresentChangedRowsToWindow(HWND window, const void* pixels, int width, int height, int pitch, const int* rows,
                                    int count, BOOL waitVSync) {
  // Kept between frames: a frame allocates nothing.
  thread_local std::vector<RowSpan> changed;
  changed.clear();
  const int last = std::max(height, 0);
  for (int i = 0; rows && i < count; ++i)
    changed.push_back({std::clamp(rows[2 * i], 0, last), std::clamp(rows[2 * i + 1], 0, last)});
  return Present(window, {pixels, width, height, pitch}, &changed, waitVSync);
}

unsigned long long VostDisplayModeGeneration() { return Display::Get().ModeGeneration(); }
