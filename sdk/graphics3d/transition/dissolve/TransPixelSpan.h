#pragma once

// Runs of pixels written at full opacity in one pixel mode: the same results as the pair's per-pixel
// operation on each pixel in turn, with faster loops where the rule allows: the vector rows of the
// over rule, and a word loop for same-format pairs stored as whole words.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "sdk/graphics2d/kernels/BlendRows.h"
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace TransPixelSpanDetail {

// Same-format pairs stored as whole words: at full opacity a pixel takes the source word unless its
// colour already equals the source's, when it keeps its unused bits.
template <class D, class S, PixelOpMode M>
constexpr bool kCopiesWordsAsTheyAre =
    M == PixelOpMode::Plain && Format::kIsWordCopy<D, S> && (D::kBytes == 2 || D::kBytes == 4);
// X8R8G8B8 onto A8R8G8B8: at full opacity every pixel becomes the source's colour, opaque (one that
// already is keeps the same bytes).
template <class D, class S, PixelOpMode M>
constexpr bool kMakesWordsOpaque =
    M == PixelOpMode::Plain && std::is_same_v<D, Format::A8R8G8B8> && std::is_same_v<S, Format::X8R8G8B8>;
// The pairs whose pixels are worked out as whole words.
template <class D, class S, PixelOpMode M>
constexpr bool kCopiesWords = kCopiesWordsAsTheyAre<D, S, M> || kMakesWordsOpaque<D, S, M>;

template <class F>
using Word = std::conditional_t<F::kBytes == 4, uint32_t, uint16_t>;

template <class F>
constexpr Word<F> ColorBits() {
  if constexpr (F::kBytes == 4) return 0x00FFFFFFu;
  else return Word<F>(F::kColorMask);
}

template <class F>
inline Word<F> LoadWord(const BYTE* p) {
  Word<F> w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// A pixel's word at full opacity from the destination's and the source's words.
template <class D, class S, PixelOpMode M>
inline Word<D> WordOver(Word<D> d, Word<S> source) {
  if constexpr (kMakesWordsOpaque<D, S, M>) return source | 0xFF000000u;
  else return ((d ^ source) & ColorBits<D>()) ? source : d;
}

template <class D, class S, PixelOpMode M>
inline void KeepOrTake(BYTE* dst, Word<S> source) {
  const Word<D> out = WordOver<D, S, M>(LoadWord<D>(dst), source);
  std::memcpy(dst, &out, sizeof out);
}

// Pixels whose byte in `live` is set take the word computed for them; a select the compiler can
// vectorise.
template <class F>
inline void KeepLive(BYTE* dst, const Word<F>* computed, const uint8_t* live, int count) {
  for (int i = 0; i < count; ++i) {
    const Word<F> keep = Word<F>(-Word<F>(live[i] != 0));
    const Word<F> out = Word<F>((computed[i] & keep) | (LoadWord<F>(dst + i * F::kBytes) & ~keep));
    std::memcpy(dst + i * F::kBytes, &out, sizeof out);
  }
}

// The modes the vector rows serve: Plain, ColorKey (with the key) and SrcAlpha (with the mask row).
template <class D, class S, PixelOpMode M>
constexpr bool kUsesVectorRow = Graphics2D::kHasVectorRow<D, S> && (M == PixelOpMode::Plain ||
                                                                   M == PixelOpMode::ColorKey ||
                                                                   M == PixelOpMode::SrcAlpha);

// The longest run a fill hands to a vector row at once.
constexpr int kFillChunk = 256;

}  // namespace TransPixelSpanDetail

// Writes runs of the current row (the context's current positions) for one kernel call; the vector
// row, where the pair has one, is chosen when the writer is made.
template <class D, class S, PixelOpMode M>
class TransSpanWriter {
 public:
  TransSpanWriter() {
    if constexpr (TransPixelSpanDetail::kUsesVectorRow<D, S, M>) m_Row = Graphics2D::VectorRowFor<D, S>();
  }

  // Pixels begin .. end - 1, each from the source pixel at the same offset.
  void Transfer(const PixelOpContext* context, int begin, int end) const {
    using namespace TransPixelSpanDetail;
    BYTE* dst = context->DstCur;
    const BYTE* src = context->SrcCur;
    if constexpr (kCopiesWords<D, S, M>) {
      for (int i = begin; i < end; ++i) KeepOrTake<D, S, M>(dst + i * D::kBytes, LoadWord<S>(src + i * S::kBytes));
      return;
    }
    if constexpr (kUsesVectorRow<D, S, M>) {
      if (m_Row && end > begin) {
        const BYTE* mask = M == PixelOpMode::SrcAlpha ? context->SrcAlphaCur + begin : nullptr;
        begin += m_Row(dst + begin * D::kBytes, src + begin * S::kBytes, mask, Key(context), end - begin, 255);
      }
    }
    for (int i = begin; i < end; ++i) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, i, i);
  }

  // Pixels begin .. end - 1, each from the source pixel at offset sourceOf(i).
  template <class SourceOf>
  void TransferMapped(const PixelOpContext* context, int begin, int end, SourceOf&& sourceOf) const {
    using namespace TransPixelSpanDetail;
    BYTE* dst = context->DstCur;
    const BYTE* src = context->SrcCur;
    if constexpr (kCopiesWords<D, S, M>) {
      for (int i = begin; i < end; ++i)
        KeepOrTake<D, S, M>(dst + i * D::kBytes, LoadWord<S>(src + sourceOf(i) * S::kBytes));
      return;
    }
    if constexpr (kUsesVectorRow<D, S, M>) {
      if (m_Row) {
        uint32_t pixels[kFillChunk];
        BYTE masks[kFillChunk];
        while (end - begin >= 8) {
          const int count = std::min(end - begin, kFillChunk);
          for (int i = 0; i < count; ++i) {
            const int from = sourceOf(begin + i);
            pixels[i] = LoadWord<S>(src + from * S::kBytes);
            if constexpr (M == PixelOpMode::SrcAlpha) masks[i] = context->SrcAlphaCur[from];
          }
          const int done = m_Row(dst + begin * D::kBytes, reinterpret_cast<const BYTE*>(pixels),
                                 M == PixelOpMode::SrcAlpha ? masks : nullptr, Key(context), count, 255);
          if (done == 0) break;
          begin += done;
        }
      }
    }
    for (int i = begin; i < end; ++i) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, sourceOf(i), i);
  }

  // The pixels at the listed offsets (ascending), each from the source pixel at the same offset. The
  // vector row works on the listed pixels gathered into a row, the results are put back.
  void TransferAt(const PixelOpContext* context, const int* offsets, int count) const {
    using namespace TransPixelSpanDetail;
    BYTE* dst = context->DstCur;
    const BYTE* src = context->SrcCur;
    if constexpr (kCopiesWords<D, S, M>) {
      for (int k = 0; k < count; ++k)
        KeepOrTake<D, S, M>(dst + offsets[k] * D::kBytes, LoadWord<S>(src + offsets[k] * S::kBytes));
      return;
    }
    int k = 0;
    if constexpr (kUsesVectorRow<D, S, M>) {
      if (m_Row) {
        uint32_t pixels[kFillChunk];
        Word<D> targets[kFillChunk];
        BYTE masks[kFillChunk];
        while (count - k >= 8) {
          const int chunk = std::min(count - k, kFillChunk);
          for (int i = 0; i < chunk; ++i) {
            const int at = offsets[k + i];
            pixels[i] = LoadWord<S>(src + at * S::kBytes);
            targets[i] = LoadWord<D>(dst + at * D::kBytes);
            if constexpr (M == PixelOpMode::SrcAlpha) masks[i] = context->SrcAlphaCur[at];
          }
          const int done = m_Row(reinterpret_cast<BYTE*>(targets), reinterpret_cast<const BYTE*>(pixels),
                                 M == PixelOpMode::SrcAlpha ? masks : nullptr, Key(context), chunk, 255);
          for (int i = 0; i < done; ++i) std::memcpy(dst + offsets[k + i] * D::kBytes, &targets[i], sizeof targets[i]);
          if (done == 0) break;
          k += done;
        }
      }
    }
    for (; k < count; ++k) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, offsets[k], offsets[k]);
  }

  // Pixels begin .. end - 1 whose byte in `live` is set, each from the source pixel at the same offset;
  // the others keep their bytes. The vector row runs over the whole stretch on a copy of the
  // destination and only the live results are kept, which beats gathering scattered pixels.
  void TransferLive(const PixelOpContext* context, const uint8_t* live, int begin, int end) const {
    using namespace TransPixelSpanDetail;
    BYTE* dst = context->DstCur;
    const BYTE* src = context->SrcCur;
    if constexpr (kCopiesWords<D, S, M>) {
      for (int i = begin; i < end; ++i) {
        const Word<D> d = LoadWord<D>(dst + i * D::kBytes);
        const Word<D> out = live[i] ? WordOver<D, S, M>(d, LoadWord<S>(src + i * S::kBytes)) : d;
        std::memcpy(dst + i * D::kBytes, &out, sizeof out);
      }
      return;
    }
    if constexpr (kUsesVectorRow<D, S, M>) {
      if (m_Row) {
        Word<D> targets[kFillChunk];
        while (end - begin >= 8) {
          const int count = std::min(end - begin, kFillChunk);
          BYTE* const at = dst + begin * D::kBytes;
          std::memcpy(targets, at, size_t(count) * D::kBytes);
          const BYTE* mask = M == PixelOpMode::SrcAlpha ? context->SrcAlphaCur + begin : nullptr;
          const int done = m_Row(reinterpret_cast<BYTE*>(targets), src + begin * S::kBytes, mask, Key(context),
                                 count, 255);
          KeepLive<D>(at, targets, live + begin, done);
          if (done == 0) break;
          begin += done;
        }
      }
    }
    for (int i = begin; i < end; ++i)
      if (live[i]) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, i, i);
  }

  // Pixels begin .. end - 1, all from the one source pixel at offset `source`.
  void Fill(const PixelOpContext* context, int source, int begin, int end) const {
    using namespace TransPixelSpanDetail;
    BYTE* dst = context->DstCur;
    if constexpr (kCopiesWords<D, S, M>) {
      const Word<S> word = LoadWord<S>(context->SrcCur + source * S::kBytes);
      for (int i = begin; i < end; ++i) KeepOrTake<D, S, M>(dst + i * D::kBytes, word);
      return;
    }
    if constexpr (kUsesVectorRow<D, S, M>) {
      if (m_Row && end - begin >= 8) {
        uint32_t pixels[kFillChunk];
        BYTE masks[kFillChunk];
        std::fill_n(pixels, kFillChunk, LoadWord<S>(context->SrcCur + source * S::kBytes));
        if constexpr (M == PixelOpMode::SrcAlpha) std::fill_n(masks, kFillChunk, context->SrcAlphaCur[source]);
        while (end - begin >= 8) {
          const int count = std::min(end - begin, kFillChunk);
          const int done = m_Row(dst + begin * D::kBytes, reinterpret_cast<const BYTE*>(pixels),
                                 M == PixelOpMode::SrcAlpha ? masks : nullptr, Key(context), count, 255);
          if (done == 0) break;
          begin += done;
        }
      }
    }
    for (int i = begin; i < end; ++i) Graphics2D::BlendPixelInMode<D, S, M>(context, 255, source, i);
  }

 private:
  static const DWORD* Key(const PixelOpContext* context) {
    return M == PixelOpMode::ColorKey ? &context->ColorKey : nullptr;
  }

  Graphics2D::BlendRow m_Row = nullptr;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
