// The rows behind BlendRows, written once over a set of vector operations `Ops` (16-bit and
// 32-bit lanes, in-lane unpacking and packing as SSE2 and AVX2 both do it) and compiled by one
// translation unit per instruction set. Everything here has internal linkage, so the AVX2 copies
// never stand in for the SSE2 ones.
#pragma once

#include <cstdint>
#include <type_traits>

#include "sdk/graphics2d/kernels/BlendRows.h"
#include "sdk/graphics2d/kernels/ExactDiv255.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

template <typename Ops>
struct RowMath {
  using V = typename Ops::Vector;

  static V Product(V x, V y) { return Div255<Ops>(Ops::Mullo16(x, y)); }

  // Runs `row` with the pixels' weights, weigh(s, i) for the pixels at i, each in both 16-bit halves
  // of its 32-bit lane: the alpha times the row's opacity (one multiply by its scale factor, none at
  // full opacity, whose factor does not fit a lane), times the mask bytes first when there are; and
  // whether a weight can be 255 (only at full opacity: below it every weight is below the opacity).
  // Chosen once a row, so that the loops test nothing of it.
  template <class Row>
  static int WithWeights(const BYTE* mask, BYTE opacity, Row row) {
    const V factor = Ops::Splat16(int(opacity) * 257 + 1);
    const auto scaled = [factor](V x) { return ScaledBy<Ops>(x, factor); };
    const auto whole = [](V x) { return x; };
    const auto alpha = [](V s) { return Ops::template PairOfByte<3>(s); };
    const auto masked = [&](auto opacityOf, auto mayBeFull) {
      return row(
          [=](V s, int i) {
            const V maskBytes = Ops::template PairOfByte<0>(Ops::LoadBytesAsLanes(mask + i));
            return Product(alpha(s), opacityOf(maskBytes));
          },
          mayBeFull);
    };
    const auto plain = [&](auto opacityOf, auto mayBeFull) {
      return row([=](V s, int) { return opacityOf(alpha(s)); }, mayBeFull);
    };
    const std::true_type full;
    const std::false_type belowFull;
    if (opacity == 255) return mask ? masked(whole, full) : plain(whole, full);
    return mask ? masked(scaled, belowFull) : plain(scaled, belowFull);
  }

  // T[w][s] + T[255 - w][d] in every channel byte from the pixels' weights (in both halves of each
  // lane), exact for weights 1..254 (the sum never exceeds 255); pixels of weight 0 or 255 come out
  // wrong and are taken from elsewhere. The blue and red bytes, then the green and alpha bytes, each
  // in 16-bit lanes.
  static V Mix(V s, V d, V weight) {
    const ScaleFactors<Ops> f = ScaleFactorsOf<Ops>(weight);
    auto mix = [&](V sBytes, V dBytes) {
      return Ops::Add16(ScaledBy<Ops>(sBytes, f.weight), ScaledBy<Ops>(dBytes, f.complement));
    };
    const V evenBytes = Ops::Splat32(0x00FF00FF);
    const V blueRed = mix(Ops::And(s, evenBytes), Ops::And(d, evenBytes));
    const V greenAlpha = mix(Ops::template Srli16<8>(s), Ops::template Srli16<8>(d));
    return Ops::Or(blueRed, Ops::template Slli16<8>(greenAlpha));
  }

  // Plain (or ColorKey) for A8R8G8B8 pixels over opaque destination pixels in 8-bit form: the lanes
  // to leave unchanged, then the new forms of the others, and the bytes to take from the destination
  // (the kept lanes, and byte 3 of a partial blend; a full-weight copy writes it 0). Where no weight
  // can be full only the blend is left, its byte 3 whatever the mix gave; otherwise, when every pixel
  // is kept or copied, the blend is skipped: its lanes would not be chosen.
  static V KeptLanes(V s, V d, V weight, const DWORD* colorKey) {
    const V same = Ops::CmpEq32(s, Ops::Or(d, Ops::Splat32(0xFF000000u)));
    const V keep = Ops::Or(same, Ops::CmpEq32(weight, Ops::Zero()));
    return colorKey ? Ops::Or(keep, Ops::CmpEq32(s, Ops::Splat32(*colorKey))) : keep;
  }
  template <bool kMayBeFull>
  static V PlainOverOpaque(V s, V d, V weight, V keep) {
    if constexpr (!kMayBeFull) return Mix(s, d, weight);
    const V colorBytes = Ops::Splat32(0x00FFFFFF);
    const V full = Ops::CmpEq32(weight, Ops::Splat32(0x00FF00FF));
    const V copy = Ops::And(s, colorBytes);
    if (Ops::AllSet(Ops::Or(keep, full))) return copy;
    return Ops::Select(full, copy, Ops::Select(colorBytes, Mix(s, d, weight), d));
  }
  template <bool kMayBeFull>
  static V KeptBytes(V keep) {
    return kMayBeFull ? keep : Ops::Or(keep, Ops::Splat32(0xFF000000u));
  }

  // R5G6B5 words in 32-bit lanes to and from their 8-bit forms.
  static V ExpandR5G6B5(V v) {
    const V b = Ops::And(Ops::template Slli32<3>(v), Ops::Splat32(0xF8));
    const V g = Ops::And(Ops::template Slli32<5>(v), Ops::Splat32(0xFC00));
    const V r = Ops::And(Ops::template Slli32<8>(v), Ops::Splat32(0xF80000));
    return Ops::Or(Ops::Or(b, g), Ops::Or(r, Ops::Splat32(0xFF000000u)));
  }
  static V PackR5G6B5(V form) {
    const V r = Ops::And(Ops::template Srli32<8>(form), Ops::Splat32(0xF800));
    const V g = Ops::And(Ops::template Srli32<5>(form), Ops::Splat32(0x07E0));
    const V b = Ops::And(Ops::template Srli32<3>(form), Ops::Splat32(0x001F));
    return Ops::Or(Ops::Or(r, g), b);
  }

  static int OverXrgb(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width, BYTE opacity) {
    return WithWeights(mask, opacity, [&](auto weigh, auto mayBeFull) {
      const int grouped = width - width % Ops::kPixels;
      for (int i = 0; i < grouped; i += Ops::kPixels) {
        const V s = Ops::Load(src + 4 * i), d = Ops::Load(dst + 4 * i), weight = weigh(s, i);
        const V keep = KeptLanes(s, d, weight, colorKey);
        if (Ops::AllSet(keep)) continue;
        constexpr bool kMayBeFull = decltype(mayBeFull)::value;
        const V form = PlainOverOpaque<kMayBeFull>(s, d, weight, keep);
        Ops::Store(dst + 4 * i, Ops::Select(KeptBytes<kMayBeFull>(keep), d, form));
      }
      return grouped;
    });
  }

  static int OverR5G6B5(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width, BYTE opacity) {
    return WithWeights(mask, opacity, [&](auto weigh, auto mayBeFull) {
      const int grouped = width - width % Ops::kPixels;
      for (int i = 0; i < grouped; i += Ops::kPixels) {
        const V s = Ops::Load(src + 4 * i), weight = weigh(s, i);
        const V words = Ops::LoadWordsAsLanes(dst + 2 * i), d = ExpandR5G6B5(words);
        const V keep = KeptLanes(s, d, weight, colorKey);
        if (Ops::AllSet(keep)) continue;
        const V form = PlainOverOpaque<decltype(mayBeFull)::value>(s, d, weight, keep);
        Ops::StoreLanesAsWords(dst + 2 * i, Ops::Select(keep, words, PackR5G6B5(form)));
      }
      return grouped;
    });
  }
};

template <typename Ops>
BlendRows MakeBlendRows() {
  return {&RowMath<Ops>::OverXrgb, &RowMath<Ops>::OverR5G6B5};
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
