#pragma once

// A run of pixels of the current row written at full opacity in one pixel mode, the source and
// destination offsets equal: the same results as the pair's per-pixel operation on each pixel in
// turn, with faster rows where the rule reduces to one.
#include <cstring>
#include <type_traits>

#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace TransPixelSpanDetail {

// Same-format pairs stored as whole words: at full opacity a pixel takes the source word unless
// its colour already equals the source's, when it keeps its unused bits.
template <class D, class S>
constexpr bool IsWordCopyAtFullOpacity = Format::IsWordCopy<D, S> && (D::Bytes == 2 || D::Bytes == 4);

template <class F>
constexpr uint32_t ColorBits() {
  if constexpr (F::Bytes == 4) return 0x00FFFFFFu;
  else return F::ColorMask;
}

template <class F>
inline void CopyWordsUnlessSameColor(BYTE* dst, const BYTE* src, int count) {
  using Word = std::conditional_t<F::Bytes == 4, uint32_t, uint16_t>;
  constexpr Word kColor = Word(ColorBits<F>());
  for (int i = 0; i < count; ++i) {
    Word d, s;
    std::memcpy(&d, dst + i * sizeof(Word), sizeof(Word));
    std::memcpy(&s, src + i * sizeof(Word), sizeof(Word));
    const Word out = ((d ^ s) & kColor) ? s : d;
    std::memcpy(dst + i * sizeof(Word), &out, sizeof(Word));
  }
}

}  // namespace TransPixelSpanDetail

// Pixels begin .. end - 1 of the current row, at full opacity in mode M.
template <class D, class S, PixelOpMode M>
inline void TransferSpan(const PixelOpContext* context, int begin, int end) {
  if constexpr (M == PixelOpMode::Plain && TransPixelSpanDetail::IsWordCopyAtFullOpacity<D, S>) {
    TransPixelSpanDetail::CopyWordsUnlessSameColor<D>(context->DstCur + begin * D::Bytes,
                                                      context->SrcCur + begin * S::Bytes, end - begin);
  } else {
    for (int i = begin; i < end; ++i) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, i, i);
  }
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
