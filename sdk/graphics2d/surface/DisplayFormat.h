// The depth of the desktop, which resolves the display format code 103.
#pragma once

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Bits per pixel of the screen.
int DisplayBitsPerPixel();
// Tests pin the depth; 0 returns to the screen's.
void SetDisplayBitsPerPixelForTest(int bits);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
