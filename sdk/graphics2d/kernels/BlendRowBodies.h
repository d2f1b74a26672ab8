// The rows behind BlendRows, written once over a set of vector operations `Ops` (16-bit and
// 32-bit lanes, in-lane unpacking and packing as SSE2 and AVX2 both do it) and compiled by one
// translation unit per instruction set. Everything here has internal linkage, so the AVX2 copies
// never stand in for the SSE2 ones.
#pragma once

#include <cstdint>

#include "sdk/graphics2d/kernels/BlendRows.h"
#include "sdk/graphics2d/kernels/ExactDiv255.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

template <typename Ops>
struct RowMath {
  using V = typename Ops::Vector;

  // Pixels as 16-bit channel lanes: the low and high halves of each 128-bit lane.
  struct Lanes {
    V low, high;
  };
  static Lanes Widen(V v) { return {Ops::UnpackLo8(v, Ops::Zero()), Ops::UnpackHi8(v, Ops::Zero())}; }

  static V Product(V x, V y) { return Div255<Ops>(Ops::Mullo16(x, y)); }

  // T[w][s] + T[255 - w][d] in every channel lane from w * 257, exact for weights 1..254 (the sum
  // never exceeds 255); lanes of weight 0 or 255 come out wrong and are taken from elsewhere.
  static V Mix(V s, V d, V w257) {
    const ScaleFactors<Ops> f = ScaleFactorsOfTimes257<Ops>(w257);
    return Ops::Add16(ScaledBy<Ops>(s, f.weight), ScaledBy<Ops>(d, f.complement));
  }

  // The opacity of the pixels in 32-bit lanes: the global one, times the mask bytes when there are.
  static V Opacity(const BYTE* mask, BYTE opacity) {
    const V o = Ops::Splat32(opacity);
    return mask ? Product(Ops::LoadBytesAsLanes(mask), o) : o;
  }

  // Each pixel's 32-bit lane value (below 2^16) repeated over its four channel lanes.
  static Lanes SpreadOverChannels(V v) { return {Ops::SpreadLow(v), Ops::SpreadHigh(v)}; }

  // Plain (or ColorKey) for A8R8G8B8 pixels over opaque destination pixels in 8-bit form: the new
  // forms (a partial blend keeps byte 3, a full-weight copy writes it 0) and the lanes to leave
  // unchanged. When every pixel is kept or copied the blend is skipped: its lanes would not be chosen.
  struct Pixels {
    V form, keep;
  };
  static Pixels PlainOverOpaque(V s, V d, V opacity, const DWORD* colorKey) {
    const V colorBytes = Ops::Splat32(0x00FFFFFF);
    const V weight = Product(Ops::template Srli32<24>(s), opacity);
    const V full = Ops::CmpEq32(weight, Ops::Splat32(255));
    const V same = Ops::CmpEq32(s, Ops::Or(d, Ops::Splat32(0xFF000000u)));
    V keep = Ops::Or(same, Ops::CmpEq32(weight, Ops::Zero()));
    if (colorKey) keep = Ops::Or(keep, Ops::CmpEq32(s, Ops::Splat32(*colorKey)));
    const V copy = Ops::And(s, colorBytes);
    if (Ops::AllSet(Ops::Or(keep, full))) return {copy, keep};
    // The weights times 257 once for the eight pixels, then spread over their channels.
    const Lanes w257 = SpreadOverChannels(Ops::Or(weight, Ops::template Slli32<8>(weight)));
    const Lanes src = Widen(s), dst = Widen(d);
    const V mixed = Ops::PackUs16(Mix(src.low, dst.low, w257.low), Mix(src.high, dst.high, w257.high));
    return {Ops::Select(full, copy, Ops::Select(colorBytes, mixed, d)), keep};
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
    const int grouped = width - width % Ops::kPixels;
    for (int i = 0; i < grouped; i += Ops::kPixels) {
      const V s = Ops::Load(src + 4 * i), d = Ops::Load(dst + 4 * i);
      const Pixels out = PlainOverOpaque(s, d, Opacity(mask ? mask + i : nullptr, opacity), colorKey);
      if (Ops::AllSet(out.keep)) continue;
      Ops::Store(dst + 4 * i, Ops::Select(out.keep, d, out.form));
    }
    return grouped;
  }

  static int OverR5G6B5(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width, BYTE opacity) {
    const int grouped = width - width % Ops::kPixels;
    for (int i = 0; i < grouped; i += Ops::kPixels) {
      const V s = Ops::Load(src + 4 * i);
      const V words = Ops::LoadWordsAsLanes(dst + 2 * i);
      const Pixels out = PlainOverOpaque(s, ExpandR5G6B5(words), Opacity(mask ? mask + i : nullptr, opacity), colorKey);
      if (Ops::AllSet(out.keep)) continue;
      Ops::StoreLanesAsWords(dst + 2 * i, Ops::Select(out.keep, words, PackR5G6B5(out.form)));
    }
    return grouped;
  }
};

template <typename Ops>
BlendRows MakeBlendRows() {
  return {&RowMath<Ops>::OverXrgb, &RowMath<Ops>::OverR5G6B5};
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
