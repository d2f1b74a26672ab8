#pragma once

// An independent model of the pixel rules, written per format code in plain arithmetic, that the
// kernels are checked against. Pixels are little-endian values of their format's size.
#include <cstdint>
#include <cstring>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Reference {

constexpr uint32_t kFormats[] = {20, 21, 22, 23, 24, 25, 26, 27, 29, 30};

inline int BytesPerPixel(uint32_t f) { return f == 20 ? 3 : (f == 21 || f == 22) ? 4 : f == 27 ? 1 : 2; }
inline int Product(int x, int y) { return x * y / 255; }

struct Bgra {
  int b, g, r, a;
  bool operator==(const Bgra&) const = default;
};

inline uint32_t ReadPixel(uint32_t f, const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, BytesPerPixel(f));
  return v;
}
inline void WritePixel(uint32_t f, uint8_t* p, uint32_t v) { std::memcpy(p, &v, BytesPerPixel(f)); }

// The 8-bit form: each field at the top of its byte, alpha 255 without an alpha channel.
inline Bgra Expand(uint32_t f, uint32_t v) {
  switch (f) {
    case 20: case 22: return {int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), 255};
    case 21: return {int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)};
    case 23: return {int(v << 3 & 0xF8), int(v >> 3 & 0xFC), int(v >> 8 & 0xF8), 255};
    case 24: return {int(v << 3 & 0xF8), int(v >> 2 & 0xF8), int(v >> 7 & 0xF8), 255};
    case 25: return {int(v << 3 & 0xF8), int(v >> 2 & 0xF8), int(v >> 7 & 0xF8), v & 0x8000 ? 255 : 0};
    case 26: {
      const int n = int(v >> 12);
      return {int(v << 4 & 0xF0), int(v & 0xF0), int(v >> 4 & 0xF0), n ? n * 16 + 15 : 0};
    }
    case 30: return {int(v << 4 & 0xF0), int(v & 0xF0), int(v >> 4 & 0xF0), 255};
    case 27: return {int(v << 6 & 0xC0), int(v << 3 & 0xE0), int(v & 0xE0), 255};
    case 29: return {int(v << 6 & 0xC0), int(v << 3 & 0xE0), int(v & 0xE0), int(v >> 8)};
  }
  return {};
}

// A whole pixel from an 8-bit form: colour truncated, alpha reduced, unused bits 0 (X4R4G4B4: 15).
inline uint32_t Pack(uint32_t f, Bgra c) {
  const uint32_t b = c.b, g = c.g, r = c.r, a = c.a;
  switch (f) {
    case 20: case 22: return r << 16 | g << 8 | b;
    case 21: return a << 24 | r << 16 | g << 8 | b;
    case 23: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 24: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case 25: return (a ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case 26: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case 30: return 0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case 27: return (r & 0xE0) | (g >> 5) << 2 | b >> 6;
    case 29: return a << 8 | (r & 0xE0) | (g >> 5) << 2 | b >> 6;
  }
  return 0;
}

// The bits a partial blend leaves as they were.
inline uint32_t KeptBits(uint32_t f) { return f == 22 ? 0xFF000000u : f == 24 ? 0x8000u : f == 30 ? 0xF000u : 0u; }

inline bool IsWordCopyPair(uint32_t d, uint32_t s) { return d == s && (d == 22 || d == 23 || d == 24 || d == 30); }

// Composition of (c, alpha sa) over (d, alpha da); returns the result with its alpha.
inline Bgra Compose(Bgra c, Bgra d) {
  if (c.a == 0) return d;
  if (d.a == 0 || c.a == 255) return c;
  const int remain = Product(d.a, 255 - c.a), out = c.a + remain;
  const int ws = c.a * 255 / out, wd = remain * 255 / out;
  return {(Product(ws, c.b) + Product(wd, d.b)) & 255, (Product(ws, c.g) + Product(wd, d.g)) & 255,
          (Product(ws, c.r) + Product(wd, d.r)) & 255, out & 255};
}

// Copy rule: the destination pixel and plane byte for one copied pixel.
struct CopyResult {
  uint32_t pixel;
  int plane;  // -1: not written
};
inline CopyResult CopyPixel(uint32_t d, uint32_t s, uint32_t sv, bool srcPlane, int m, bool dstPlane) {
  Bgra c = Expand(s, sv);
  int carried = c.a;
  if (srcPlane) carried = Product(carried, m);
  CopyResult out{0, dstPlane ? carried : -1};
  c.a = dstPlane ? 255 : carried;
  out.pixel = IsWordCopyPair(d, s) ? sv : Pack(d, c);
  return out;
}

// Blend rules of the per-pixel path.
inline uint32_t BlendOver(uint32_t d, uint32_t dv, Bgra c, int e) {
  if (e == 0) return dv;
  const Bgra dd = Expand(d, dv);
  c.a = e;
  if (dd.a == 0 || e == 255) return Pack(d, c);
  const Bgra out = Compose(c, dd);
  return (Pack(d, out) & ~KeptBits(d)) | (dv & KeptBits(d));
}

inline uint32_t Plain(uint32_t d, uint32_t s, int o, uint32_t sv, uint32_t dv) {
  if (o == 0) return dv;
  const Bgra c = Expand(s, sv);
  if (c == Expand(d, dv)) return dv;
  const int e = Product(c.a, o);
  if (IsWordCopyPair(d, s) && e == 255) return sv;
  return BlendOver(d, dv, c, e);
}

inline uint32_t ColorKeyed(uint32_t d, uint32_t s, uint32_t key, int o, uint32_t sv, uint32_t dv) {
  const Bgra c = Expand(s, sv);
  const Bgra k{int(key & 255), int(key >> 8 & 255), int(key >> 16 & 255), int(key >> 24)};
  return c == k ? dv : Plain(d, s, o, sv, dv);
}

inline void DstAlpha(uint32_t d, uint32_t s, int o, uint32_t sv, uint32_t* dv, int* plane) {
  const Bgra c = Expand(s, sv);
  if (o == 0 || c.a == 0) return;
  const int e = Product(c.a, o);
  const Bgra dd = Expand(d, *dv);
  if (*plane == 0 || dd.a == 0) {
    *dv = IsWordCopyPair(d, s) ? sv : Pack(d, {c.b, c.g, c.r, 255});
    *plane = e;
    return;
  }
  Bgra out = Compose({c.b, c.g, c.r, e}, {dd.b, dd.g, dd.r, Product(dd.a, *plane)});
  *plane = out.a;
  out.a = 255;
  *dv = Pack(d, out);
}

// One pixel in a mode; plane and mask as the mode reads them.
inline void BlendInMode(int mode, uint32_t d, uint32_t s, int o, uint32_t key, uint32_t sv, int m, uint32_t* dv,
                        int* plane) {
  switch (mode) {
    case 0: *dv = Plain(d, s, o, sv, *dv); break;
    case 1: *dv = ColorKeyed(d, s, key, o, sv, *dv); break;
    case 2: *dv = Plain(d, s, Product(o, m), sv, *dv); break;
    case 3: DstAlpha(d, s, o, sv, dv, plane); break;
    case 4:
      if (o != 0) DstAlpha(d, s, o + m - 255 < 0 ? 0 : o + m - 255, sv, dv, plane);
      break;
  }
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Reference
