#pragma once

#include <type_traits>

#include "platform/win32/WinTypes.h"
#include "sdk/base/system/CPUID.h"
#include "sdk/graphics2d/PixelFormat.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// The per-pixel Plain rule (SrcAlpha with a mask row, ColorKey with a key) of A8R8G8B8 onto X8R8G8B8
// or R5G6B5, several pixels at a time with the exact table arithmetic: four with SSE2, eight with
// AVX2, sixteen with AVX-512 (call those only when CCPUID reports kAVX2 or kAVX512). Each returns how many leading pixels of the row
// it blended (the rest are left to the per-pixel path). The results equal the per-pixel operations
// bit for bit.
using BlendRow = int (*)(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width, BYTE opacity);

struct BlendRows {
  BlendRow overXrgb, overR5G6B5;
};
const BlendRows& Sse2BlendRows();
const BlendRows& Avx2BlendRows();
const BlendRows& Avx512BlendRows();

// The pairs with a vector row of the over rule.
template <class D, class S>
constexpr bool kHasVectorRow = (std::is_same_v<D, Format::X8R8G8B8> || std::is_same_v<D, Format::R5G6B5>) &&
                              std::is_same_v<S, Format::A8R8G8B8>;

// The vector row of the pair for this processor (AVX-512, else AVX2, else SSE2), or null; choose
// it once per rectangle.
template <class D, class S>
BlendRow VectorRowFor() {
  if constexpr (kHasVectorRow<D, S>) {
    const DWORD features = Auxiliary::CCPUID::GetInstance()->m_Feature;
    const BlendRows* rows = features & Auxiliary::CCPUID::kAVX512 ? &Avx512BlendRows()
                            : features & Auxiliary::CCPUID::kAVX2 ? &Avx2BlendRows()
                            : features & Auxiliary::CCPUID::kSSE2 ? &Sse2BlendRows()
                                                                  : nullptr;
    if (rows) return std::is_same_v<D, Format::X8R8G8B8> ? rows->overXrgb : rows->overR5G6B5;
  }
  return nullptr;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
