// Conversion of bottom-up image rows (as read from BMP files) into top-down surface rows,
// for every pair of the ten colour formats.
#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Colour converted; a destination with alpha gets 0 for pixels of the key colour, else the
// alpha-plane byte, else opaque.
bool ConvertImageRowsColorKey(BYTE* destBits, LONG destPitch, DWORD destFormat,
                              const BYTE* srcBits, LONG srcPitch, DWORD srcFormat,
                              const BYTE* alphaBits, LONG alphaPitch, DWORD colorKey, int width,
                              int height);
// The same without a colour key.
bool ConvertImageRowsAlpha(BYTE* destBits, LONG destPitch, DWORD destFormat, const BYTE* srcBits,
                           LONG srcPitch, DWORD srcFormat, const BYTE* alphaBits,
                           LONG alphaPitch, int width, int height);
// Writes only the destination's alpha field, from the source's blue channel.
bool ConvertImageRowsToAlpha(BYTE* destBits, LONG destPitch, DWORD destFormat,
                             const BYTE* srcBits, LONG srcPitch, DWORD srcFormat, int width,
                             int height);
// Plain conversion: the source's own alpha carried where both formats have one.
bool ConvertImageRows(BYTE* destBits, LONG destPitch, DWORD destFormat, const BYTE* srcBits,
                      LONG srcPitch, DWORD srcFormat, int width, int height);
bool ConvertDibToSurface(BYTE* destBits, const BYTE* srcBits, DWORD destFormat, DWORD srcFormat,
                         LONG destPitch, LONG srcPitch, int width, int height);

// The source format of an image's bit count: 15, 16, 24 and 32 give 24, 23, 20 and 22; else 0.
DWORD ImageBitCountToFormat(int bitCount);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
