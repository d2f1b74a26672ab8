#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// The per-pixel Plain rule (SrcAlpha with a mask row, ColorKey with a key) of A8R8G8B8 onto X8R8G8B8
// or R5G6B5, several pixels at a time with the exact table arithmetic: four with SSE2, eight with
// AVX2 (call those only when CCPUID reports kAVX2). Each returns how many leading pixels of the row
// it blended (the rest are left to the per-pixel path). The results equal the per-pixel operations
// bit for bit.
using BlendRow = int (*)(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width, BYTE opacity);

struct BlendRows {
  BlendRow overXrgb, overR5G6B5;
};
const BlendRows& Sse2BlendRows();
const BlendRows& Avx2BlendRows();

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
