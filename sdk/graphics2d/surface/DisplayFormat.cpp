/*
 * Reports the colour depth of the screen, asked from GDI at each call unless a non-zero pinned
 * value replaces it.
 */
#include "sdk/graphics2d/surface/DisplayFormat.h"

#include <atomic>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {
std::atomic<int> g_PinnedBits{0};
}  // namespace

int DisplayBitsPerPixel() {
  // Read once, so the value tested is the value returned.
  const int pinned = g_PinnedBits;
  if (pinned) return pinned;
  HDC screen = ::GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

void SetDisplayBitsPerPixelForTest(int bits) { g_PinnedBits = bits; }

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
