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

// The live top-level window that can show `rows`, or none.
WindowPtr FrameWindow(HWND window, const PixelRows& rows) {
  WindowPtr record = WindowTable::Get().Find(window);
  bool child = true;
  if (record) WindowTable::Get().With(record, [&](const WindowRecord& r) { child = r.IsChild(); });
  if (!record || child || !rows.pixels || rows.width <= 0 || rows.height <= 0 || rows.pitch < rows.width * 4)
    return nullptr;
  return record;
}

// `changed`: the rows changed since the window was last given these pixels; none: a new picture.
BOOL Present(HWND window, const PixelRows& rows, const std::vector<RowSpan>* changed, BOOL waitVSync) {
  WindowPtr record = FrameWindow(window, rows);
  if (!record) return FALSE;
  const bool shown = Display::Get().Present(record, rows, changed);
  if (waitVSync) WaitForRefresh();
  return shown ? TRUE : FALSE;
}

// The `count` runs of rows (top, bottom pairs) inside a picture of `height` rows. Kept between
// frames: a frame allocates nothing.
const std::vector<RowSpan>& RowSpans(const int* rows, int count, int height) {
  thread_local std::vector<RowSpan> spans;
  spans.clear();
  const int last = std::max(height, 0);
  for (int i = 0; rows && i < count; ++i)
    spans.push_back({std::clamp(rows[2 * i], 0, last), std::clamp(rows[2 * i + 1], 0, last)});
  return spans;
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
  return Present(window, {pixels, width, height, pitch}, &RowSpans(rows, count, height), waitVSync);
}

unsigned long long VostQueuePresentToWindow(HWND window, const void* pixels, int width, int height, int pitch,
                                            const void* shownPixels, const int* rows, int count, BOOL waitVSync) {
  const PixelRows frame{pixels, width, height, pitch};
  WindowPtr record = FrameWindow(window, frame);
  if (!record) return 0;
  const unsigned long long ticket =
      Display::Get().QueuePresent(record, frame, shownPixels, shownPixels ? &RowSpans(rows, count, height) : nullptr);
  if (waitVSync) WaitForRefresh();
  return ticket;
}

// A window resized since its picture was offered is not lent the old one, which SDL replaces.
void* VostBorrowWindowPixels(HWND window, int width, int height, const void* shownPixels, int* pitch) {
  WindowPtr record = FrameWindow(window, {shownPixels, width, height, width * 4});
  RECT client{};
  if (record) WindowTable::Get().With(record, [&](const WindowRecord& r) { client = WindowTable::ClientRectOf(r); });
  if (client.right - client.left != width || client.bottom - client.top != height) return nullptr;
  return Display::Get().BorrowPicture(window, width, height, shownPixels, pitch);
}

unsigned long long VostShowBorrowedWindowPixels(HWND window, int width, int height, const int* rows, int count,
                                                BOOL waitVSync) {
  const unsigned long long ticket =
      Display::Get().ShowBorrowedPicture(window, width, height, RowSpans(rows, count, height));
  if (waitVSync) WaitForRefresh();
  return ticket;
}

BOOL VostReadBackWindowPixels(HWND window, void* pixels, int width, int height, int pitch) {
  return Display::Get().ReadBackPicture(window, pixels, width, height, pitch) ? TRUE : FALSE;
}

// Ticket 0 was never queued: the display thread is not asked (nor started).
BOOL VostPresentTaken(unsigned long long ticket) {
  return ticket == 0 || Display::Get().FrameTaken(ticket) ? TRUE : FALSE;
}

void VostWaitForPresentTaken(unsigned long long ticket) {
  if (ticket != 0) Display::Get().WaitForFrame(ticket);
}

unsigned long long VostDisplayModeGeneration() { return Display::Get().ModeGeneration(); }
