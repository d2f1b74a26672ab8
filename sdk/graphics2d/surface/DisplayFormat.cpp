#include "sdk/graphics2d/surface/DisplayFormat.h"

#include <atomic>

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {
std::atomic<int> g_PinnedBits{0};
// The desktop the display layer presents is XRGB8888.
constexpr int kDesktopBits = 32;
}  // namespace

int DisplayBitsPerPixel() {
  const int pinned = g_PinnedBits;
  return pinned ? pinned : kDesktopBits;
}

void SetDisplayBitsPerPixelForTest(int bits) { g_PinnedBits = bits; }

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
