#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>
#include <type_traits>

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Format codes in the numbering of the Direct3D 8 format enumeration.
enum : DWORD {
  PixelFormatCode_R8G8B8 = 20,
  PixelFormatCode_A8R8G8B8 = 21,
  PixelFormatCode_X8R8G8B8 = 22,
  PixelFormatCode_R5G6B5 = 23,
  PixelFormatCode_X1R5G5B5 = 24,
  PixelFormatCode_A1R5G5B5 = 25,
  PixelFormatCode_A4R4G4B4 = 26,
  PixelFormatCode_R3G3B2 = 27,
  PixelFormatCode_A8 = 28,
  PixelFormatCode_A8R3G3B2 = 29,
  PixelFormatCode_X4R4G4B4 = 30,
  PixelFormatCode_Display = 103,
};

// The ten colour formats the kernels serve, in dispatch order; -1 for any other code (A8 included).
constexpr int kColorFormatCount = 10;
constexpr int ColorFormatIndex(DWORD code) {
  if (code >= 20 && code <= 27) return static_cast<int>(code - 20);
  if (code == 29 || code == 30) return static_cast<int>(code - 21);
  return -1;
}

// A pixel with 8 bits per channel: each narrower field at the top of its byte, low bits 0;
// alpha 255 for formats without alpha. Same byte order as an A8R8G8B8 pixel in memory.
struct PixelBgra {
  BYTE b, g, r, a;
  friend bool operator==(const PixelBgra&, const PixelBgra&) = default;
};

inline PixelBgra PixelBgraFromColor(DWORD argb) {
  return {BYTE(argb), BYTE(argb >> 8), BYTE(argb >> 16), BYTE(argb >> 24)};
}
inline DWORD ColorFromPixelBgra(PixelBgra c) {
  return DWORD(c.b) | DWORD(c.g) << 8 | DWORD(c.r) << 16 | DWORD(c.a) << 24;
}

// 4-bit alpha widens to 0, or nibble * 16 + 15.
constexpr BYTE ExpandAlphaNibble(unsigned nibble) { return nibble ? BYTE(nibble * 16 + 15) : 0; }

namespace Format {

// Traits of one pixel format. Every trait offers:
//   Load(p)             the 8-bit form of the pixel at p
//   StoreCopy(p, c)     writes c whole: colour truncated, alpha reduced to its width, unused bits fixed
//   StoreBlended(p, c)  as StoreCopy but unused bits keep their value (the result of a partial blend)
//   StoreColor(p, c)    replaces only the colour fields; alpha and unused bits keep their value

// The 24- and 32-bit formats, stored byte by byte (byte 0 blue, 1 green, 2 red, 3 alpha or unused).
template <DWORD C, int N, bool Alpha>
struct ByteFormat {
  static constexpr DWORD kCode = C;
  static constexpr int kBytes = N;
  static constexpr bool kHasAlpha = Alpha;
  static PixelBgra Load(const BYTE* p) { return {p[0], p[1], p[2], Alpha ? p[3] : BYTE(255)}; }
  static void StoreColor(BYTE* p, PixelBgra c) {
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  static void StoreCopy(BYTE* p, PixelBgra c) {
    StoreColor(p, c);
    if constexpr (N == 4) p[3] = Alpha ? c.a : 0;
  }
  static void StoreBlended(BYTE* p, PixelBgra c) {
    StoreColor(p, c);
    if constexpr (Alpha) p[3] = c.a;
  }
};

// The 8- and 16-bit formats: fields given by width and lowest bit; an alpha field of width 1, 4 or 8;
// unused bits written as UnusedFill by a whole-pixel store.
template <DWORD C, int N, int RBits, int RShift, int GBits, int GShift, int BBits, int BShift,
          int ABits, int AShift, unsigned UnusedMask, unsigned UnusedFill>
struct PackedFormat {
  static constexpr DWORD kCode = C;
  static constexpr int kBytes = N;
  static constexpr bool kHasAlpha = ABits != 0;
  using Word = std::conditional_t<N == 1, uint8_t, uint16_t>;
  static constexpr unsigned kColorMask = ((1u << RBits) - 1) << RShift | ((1u << GBits) - 1) << GShift |
                                         ((1u << BBits) - 1) << BShift;

  static unsigned Read(const BYTE* p) {
    Word v;
    std::memcpy(&v, p, N);
    return v;
  }
  static void Write(BYTE* p, unsigned v) {
    const Word w = static_cast<Word>(v);
    std::memcpy(p, &w, N);
  }
  static BYTE Widen(unsigned v, int shift, int bits) {
    return BYTE(((v >> shift) & ((1u << bits) - 1)) << (8 - bits));
  }
  static BYTE LoadAlpha(unsigned v) {
    if constexpr (ABits == 8) return BYTE(v >> AShift);
    else if constexpr (ABits == 4) return ExpandAlphaNibble((v >> AShift) & 15);
    else if constexpr (ABits == 1) return (v >> AShift) & 1 ? 255 : 0;
    else return 255;
  }
  static PixelBgra Load(const BYTE* p) {
    const unsigned v = Read(p);
    return {Widen(v, BShift, BBits), Widen(v, GShift, GBits), Widen(v, RShift, RBits), LoadAlpha(v)};
  }
  static unsigned Pack(PixelBgra c) {
    unsigned v = unsigned(c.r >> (8 - RBits)) << RShift | unsigned(c.g >> (8 - GBits)) << GShift |
                 unsigned(c.b >> (8 - BBits)) << BShift;
    if constexpr (ABits == 8) v |= unsigned(c.a) << AShift;
    else if constexpr (ABits == 4) v |= unsigned(c.a >> 4) << AShift;
    else if constexpr (ABits == 1) v |= unsigned(c.a != 0) << AShift;
    return v;
  }
  static void StoreCopy(BYTE* p, PixelBgra c) { Write(p, Pack(c) | UnusedFill); }
  static void StoreBlended(BYTE* p, PixelBgra c) { Write(p, Pack(c) | (Read(p) & UnusedMask)); }
  static void StoreColor(BYTE* p, PixelBgra c) {
    Write(p, (Pack(c) & kColorMask) | (Read(p) & ~kColorMask));
  }
};

using R8G8B8 = ByteFormat<20, 3, false>;
using A8R8G8B8 = ByteFormat<21, 4, true>;
using X8R8G8B8 = ByteFormat<22, 4, false>;
using R5G6B5 = PackedFormat<23, 2, 5, 11, 6, 5, 5, 0, 0, 0, 0, 0>;
using X1R5G5B5 = PackedFormat<24, 2, 5, 10, 5, 5, 5, 0, 0, 0, 0x8000, 0>;
using A1R5G5B5 = PackedFormat<25, 2, 5, 10, 5, 5, 5, 0, 1, 15, 0, 0>;
using A4R4G4B4 = PackedFormat<26, 2, 4, 8, 4, 4, 4, 0, 4, 12, 0, 0>;
using R3G3B2 = PackedFormat<27, 1, 3, 5, 3, 2, 2, 0, 0, 0, 0, 0>;
using A8R3G3B2 = PackedFormat<29, 2, 3, 5, 3, 2, 2, 0, 8, 8, 0, 0>;
using X4R4G4B4 = PackedFormat<30, 2, 4, 8, 4, 4, 4, 0, 0, 0, 0xF000, 0xF000>;

// Calls f.template operator()<F>() for each of the ten colour formats, in dispatch order.
template <class Fn>
constexpr void ForEach(Fn&& f) {
  f.template operator()<R8G8B8>();
  f.template operator()<A8R8G8B8>();
  f.template operator()<X8R8G8B8>();
  f.template operator()<R5G6B5>();
  f.template operator()<X1R5G5B5>();
  f.template operator()<A1R5G5B5>();
  f.template operator()<A4R4G4B4>();
  f.template operator()<R3G3B2>();
  f.template operator()<A8R3G3B2>();
  f.template operator()<X4R4G4B4>();
}

// The format at a dispatch index.
template <int I>
using AtIndex = std::tuple_element_t<I, std::tuple<R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5,
                                                   A1R5G5B5, A4R4G4B4, R3G3B2, A8R3G3B2, X4R4G4B4>>;

// Pairs whose copies move the stored pixel as it stands, unused bits included.
template <class D, class S>
constexpr bool kIsWordCopy = std::is_same_v<D, S> && (std::is_same_v<D, X8R8G8B8> || std::is_same_v<D, R5G6B5> ||
                                                     std::is_same_v<D, X1R5G5B5> || std::is_same_v<D, X4R4G4B4>);

}  // namespace Format

// Whether the colour format of `code` has an alpha field; false for a code outside the ten. A
// picture without one blended at full opacity gives every pixel the source's colour fields,
// whatever the destination held.
inline bool ColorFormatHasAlpha(DWORD code) {
  bool alpha = false;
  Format::ForEach([&]<class F>() { alpha = alpha || (F::kCode == code && F::kHasAlpha); });
  return alpha;
}

// Builds a table indexed [destination][source] of one function pointer per format pair, each entry
// Maker::template Get<D, S>().
template <class Fn, template <class, class> class Maker>
struct FormatPairTable {
  Fn entries[kColorFormatCount][kColorFormatCount];
  constexpr FormatPairTable() : entries{} { FillRows(std::make_integer_sequence<int, kColorFormatCount>{}); }
  Fn Find(DWORD dst, DWORD src) const {
    const int d = ColorFormatIndex(dst), s = ColorFormatIndex(src);
    return d < 0 || s < 0 ? nullptr : entries[d][s];
  }

 private:
  template <int... I>
  constexpr void FillRows(std::integer_sequence<int, I...>) {
    (FillRow<I>(std::make_integer_sequence<int, kColorFormatCount>{}), ...);
  }
  template <int D, int... S>
  constexpr void FillRow(std::integer_sequence<int, S...>) {
    ((entries[D][S] = Maker<Format::AtIndex<D>, Format::AtIndex<S>>::Get()), ...);
  }
};

// Builds a table of one function pointer per colour format, each entry Maker<F>::Get().
template <class Fn, template <class> class Maker>
struct FormatTable {
  Fn entries[kColorFormatCount];
  constexpr FormatTable() : entries{} { Fill(std::make_integer_sequence<int, kColorFormatCount>{}); }
  Fn Find(DWORD format) const {
    const int i = ColorFormatIndex(format);
    return i < 0 ? nullptr : entries[i];
  }

 private:
  template <int... I>
  constexpr void Fill(std::integer_sequence<int, I...>) {
    ((entries[I] = Maker<Format::AtIndex<I>>::Get()), ...);
  }
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
