// 24-bit image rows widened into 32-bit pixels with vector steps: every picture load converts its
// rows this way, so it is the hot part of a background load.
#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Writes the leading pixels of a row of B, G, R triples as B, G, R and a fourth byte: the alpha
// row's byte where `alpha` is given, else `fourth`; with `key`, pixels of the key colour (its low
// 24 bits) get a fourth byte of 0. Returns how many pixels it wrote; it stops early enough that no
// read passes the row's last pixel, and leaves the rest to the per-pixel path. Call only when
// CCPUID reports kAVX2.
int WidenRgbRowAvx2(BYTE* dest, const BYTE* src, const BYTE* alpha, BYTE fourth, const DWORD* key, int width);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
