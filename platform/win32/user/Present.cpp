#include "platform/win32/user/Present.h"

#include "platform/win32/user/Display.h"

#include <thread>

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

BOOL Present(HWND window, const PixelRows& rows, bool again, BOOL waitVSync) {
  WindowPtr record = WindowTable::Get().Find(window);
  bool child = true;
  if (record) WindowTable::Get().With(record, [&](const WindowRecord& r) { child = r.IsChild(); });
  if (!record || child || !rows.pixels || rows.width <= 0 || rows.height <= 0 || rows.pitch < rows.width * 4)
    return FALSE;
  Display& display = Display::Get();
  bool shown = again ? display.PresentAgain(record, rows.pixels, rows.width, rows.height, rows.pitch)
                     : display.Present(record, rows.pixels, rows.width, rows.height, rows.pitch);
  if (waitVSync) WaitForRefresh();
  return shown ? TRUE : FALSE;
}

}  // namespace

BOOL VostPresentToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync) {
  return Present(window, {pixels, width, height, pitch}, false, waitVSync);
}

BOOL VostPresentAgainToWindow(HWND window, const void* pixels, int width, int height, int pitch, BOOL waitVSync) {
  return Present(window, {pixels, width, height, pitch}, true, waitVSync);
}

unsigned long long VostDisplayModeGeneration() { return Display::Get().ModeGeneration(); }
