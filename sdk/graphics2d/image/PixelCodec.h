// Per-format packing of one pixel into 8-bit channels and back, by the channel rules of the
// software graphics layer: colour widened by a plain left shift and narrowed by truncation,
// 4-bit alpha widened to 0 or nibble * 16 + 15, 1-bit alpha to 0 or 255.
#pragma once

#include <cstring>

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {
namespace PixelCodec {

struct Channels {
  BYTE b, g, r, a;
};

inline DWORD LoadLE(const BYTE* p, int bytes) {
  DWORD v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}
inline void StoreLE(BYTE* p, DWORD v, int bytes) { std::memcpy(p, &v, static_cast<size_t>(bytes)); }

inline BYTE ExpandAlpha4(DWORD nibble) { return nibble ? static_cast<BYTE>(nibble * 16 + 15) : 0; }

// A packed layout: bit positions and widths of red, green, blue and alpha, plus the value of
// the unused bits. Alpha width 0 means the format has no alpha channel.
template <DWORD Code, int Bytes, int RPos, int RBits, int GPos, int GBits, int BPos, int BBits,
          int APos, int ABits, DWORD UnusedBits>
struct Packed {
  static constexpr DWORD kCode = Code;
  static constexpr int kBytes = Bytes;
  static constexpr bool kHasAlpha = ABits > 0;
  static constexpr int kBlueBits = BBits;

  static BYTE Widen(DWORD v, int pos, int bits) {
    return static_cast<BYTE>(((v >> pos) & ((1u << bits) - 1)) << (8 - bits));
  }
  static DWORD Narrow(BYTE c, int pos, int bits) { return (DWORD(c) >> (8 - bits)) << pos; }

  static BYTE AlphaOf(DWORD v) {
    if constexpr (ABits == 8) return static_cast<BYTE>(v >> APos);
    if constexpr (ABits == 4) return ExpandAlpha4((v >> APos) & 0xF);
    if constexpr (ABits == 1) return ((v >> APos) & 1) ? 255 : 0;
    return 255;
  }
  static DWORD AlphaField(BYTE a) {
    if constexpr (ABits == 8) return DWORD(a) << APos;
    if constexpr (ABits == 4) return DWORD(a >> 4) << APos;
    if constexpr (ABits == 1) return DWORD(a != 0) << APos;
    return UnusedBits;
  }
  static constexpr DWORD AlphaMask() {
    return ABits ? ((1u << ABits) - 1) << APos : 0;
  }

  static Channels Decode(const BYTE* p) {
    const DWORD v = LoadLE(p, Bytes);
    return {Widen(v, BPos, BBits), Widen(v, GPos, GBits), Widen(v, RPos, RBits), AlphaOf(v)};
  }
  static DWORD Pack(const Channels& c) {
    return Narrow(c.r, RPos, RBits) | Narrow(c.g, GPos, GBits) | Narrow(c.b, BPos, BBits) |
           AlphaField(c.a);
  }
  static void Encode(BYTE* p, const Channels& c) { StoreLE(p, Pack(c), Bytes); }
  // Writes the colour channels and keeps the alpha and unused bits of the stored pixel.
  static void EncodeRGB(BYTE* p, const Channels& c) {
    const DWORD keep = LoadLE(p, Bytes) & ~ColorMask();
    StoreLE(p, keep | (Pack(c) & ColorMask()), Bytes);
  }
  // Writes only the alpha field and keeps the colour bits.
  static void EncodeAlpha(BYTE* p, BYTE a) {
    const DWORD v = (LoadLE(p, Bytes) & ~AlphaMask()) | AlphaField(a);
    StoreLE(p, v, Bytes);
  }
  static constexpr DWORD ColorMask() {
    return (((1u << RBits) - 1) << RPos) | (((1u << GBits) - 1) << GPos) |
           (((1u << BBits) - 1) << BPos);
  }
};

using R8G8B8 = Packed<20, 3, 16, 8, 8, 8, 0, 8, 0, 0, 0>;
using A8R8G8B8 = Packed<21, 4, 16, 8, 8, 8, 0, 8, 24, 8, 0>;
using X8R8G8B8 = Packed<22, 4, 16, 8, 8, 8, 0, 8, 0, 0, 0>;
using R5G6B5 = Packed<23, 2, 11, 5, 5, 6, 0, 5, 0, 0, 0>;
using X1R5G5B5 = Packed<24, 2, 10, 5, 5, 5, 0, 5, 0, 0, 0>;
using A1R5G5B5 = Packed<25, 2, 10, 5, 5, 5, 0, 5, 15, 1, 0>;
using A4R4G4B4 = Packed<26, 2, 8, 4, 4, 4, 0, 4, 12, 4, 0>;
using R3G3B2 = Packed<27, 1, 5, 3, 2, 3, 0, 2, 0, 0, 0>;
using A8R3G3B2 = Packed<29, 2, 5, 3, 2, 3, 0, 2, 8, 8, 0>;
using X4R4G4B4 = Packed<30, 2, 8, 4, 4, 4, 0, 4, 0, 0, 0xF000>;

// Calls f.template operator()<Format>() for the format of `code`; false for any code outside
// the ten colour formats.
template <typename F>
bool WithFormat(DWORD code, F&& f) {
  switch (code) {
    case 20: f.template operator()<R8G8B8>(); return true;
    case 21: f.template operator()<A8R8G8B8>(); return true;
    case 22: f.template operator()<X8R8G8B8>(); return true;
    case 23: f.template operator()<R5G6B5>(); return true;
    case 24: f.template operator()<X1R5G5B5>(); return true;
    case 25: f.template operator()<A1R5G5B5>(); return true;
    case 26: f.template operator()<A4R4G4B4>(); return true;
    case 27: f.template operator()<R3G3B2>(); return true;
    case 29: f.template operator()<A8R3G3B2>(); return true;
    case 30: f.template operator()<X4R4G4B4>(); return true;
    default: return false;
  }
}

// Bits per pixel of a format code; 0 for codes without a fixed size (103) or unknown ones.
int BitCount(DWORD code);

}  // namespace PixelCodec
}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
