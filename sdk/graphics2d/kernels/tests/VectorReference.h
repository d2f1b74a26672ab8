/*
 * Computes in scalar integer arithmetic the bytes a vector blend is expected to leave.
 * ExpectedVectorBlend clips the transfer, then sends each row to MaskVectorRow if the source has
 * an alpha plane and to PlainVectorRow if not. Both use one formula for whole groups and another
 * for the remainder, so a result depends on its position in the row as well as on its inputs.
 */
#pragma once

// The vector kernels' own formulas, per byte and per field in plain arithmetic, row by row.
#include "sdk/graphics2d/kernels/tests/RandomTransfer.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

// floor(diff * w / 256) for a negative product too.
inline int FloorScaled(int diff, int w) {
  const int p = diff * w;
  // C++ division truncates toward zero, so a negative product is negated, rounded up and negated
  // back: diff -3, w 100 gives -300, then -(555 / 256) = -2, where -300 / 256 would give -1.
  return p >= 0 ? p / 256 : -((-p + 255) / 256);
}

// Each 5- or 6-bit field d + floor((s - d) * w / 256); bit 15 of the result 0.
inline uint32_t MixFields(uint32_t f, uint32_t dv, uint32_t sv, int w) {
  const int redShift = f == 23 ? 11 : 10, greenMask = f == 23 ? 63 : 31;
  const int shifts[3] = {redShift, 5, 0}, masks[3] = {31, greenMask, 31};
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int df = int(dv >> shifts[k]) & masks[k], sf = int(sv >> shifts[k]) & masks[k];
    // For w from 0 to 256 the sum stays between df and sf, so no field can carry into its
    // neighbour.
    out |= uint32_t(df + FloorScaled(sf - df, w)) << shifts[k];
  }
  return out;
}

inline void PlainVectorRow(uint32_t f, uint8_t* d, const uint8_t* s, int width, int o) {
  const int bpp = Reference::BytesPerPixel(f);
  // This weight belongs to the destination. Opacity 0 needs 256 to keep it exactly; opacity 255
  // gives 0, the plain source. At 128 the weight is 127: s 200, d 100 gives 200 + floor(-12700 /
  // 256) = 150.
  const int byteWeight = o == 0 ? 256 : 255 - o;
  if (f == 22) {
    for (int i = 0; i < (width & ~1) * 4; ++i) d[i] = uint8_t(s[i] + FloorScaled(d[i] - s[i], byteWeight));
    if (width & 1) {
      uint8_t* last = d + (width - 1) * 4;
      Reference::WritePixel(f, last, Reference::Plain(f, f, o, Reference::ReadPixel(f, s + (width - 1) * 4),
                                                      Reference::ReadPixel(f, last)));
    }
  } else if (f == 20) {
    // Groups are eight bytes and may split a pixel: width 3 has 9 bytes, so the last byte alone
    // takes the tail formula. That one weights the source, and at opacity 255 s 200 over d 100
    // gives 199, not 200.
    const int bytes = width * 3, grouped = bytes & ~7;
    for (int i = 0; i < grouped; ++i) d[i] = uint8_t(s[i] + FloorScaled(d[i] - s[i], byteWeight));
    for (int i = grouped; i < bytes; ++i) d[i] = uint8_t(d[i] + FloorScaled(s[i] - d[i], o));
  } else {
    const int grouped = width & ~3;
    for (int i = 0; i < width; ++i) {
      const uint32_t dv = Reference::ReadPixel(f, d + bpp * i), sv = Reference::ReadPixel(f, s + bpp * i);
      // Weight 256 copies the source fields exactly; 255 would turn 31 over 0 into 30.
      Reference::WritePixel(f, d + bpp * i,
                            i < grouped ? MixFields(f, dv, sv, o == 255 ? 256 : o) : Reference::Plain(f, f, o, sv, dv));
    }
  }
}

inline void MaskVectorRow(uint32_t f, uint8_t* d, const uint8_t* s, const uint8_t* mask, int width, int o) {
  const int bpp = Reference::BytesPerPixel(f);
  const int grouped = width & ~7;
  auto weight = [&](int i) { return std::max(0, mask[i] + o - 255); };
  auto allZero = [&](int from, int count) {
    for (int i = from; i < from + count; ++i)
      if (mask[i]) return false;
    return true;
  };
  for (int g = 0; g < grouped; g += 8) {
    // Looks at the mask alone, not at the opacity. A skipped group keeps its bytes as they were.
    if (allZero(g, 8)) continue;
    for (int i = g; i < g + 8; ++i) {
      if (f == 20 || f == 22) {
        for (int k = i * bpp; k < (i + 1) * bpp; ++k) d[k] = uint8_t(d[k] + FloorScaled(s[k] - d[k], weight(i)));
      } else if (!allZero(i & ~3, 4)) {
        // Moves 1..255 to 2..256, so full weight yields the exact source, while 0 stays 0.
        const int w = weight(i) ? weight(i) + 1 : 0;
        Reference::WritePixel(f, d + bpp * i, MixFields(f, Reference::ReadPixel(f, d + bpp * i),
                                                        Reference::ReadPixel(f, s + bpp * i), w));
      }
    }
  }
  for (int i = grouped; i < width; ++i) {
    const int w = mask[i] + o - 255;
    uint8_t* dp = d + bpp * i;
    const uint8_t* sp = s + bpp * i;
    if (w <= 0) continue;
    if (w == 255) {
      std::memcpy(dp, sp, bpp);
    } else if (f == 20) {
      for (int k = 0; k < 3; ++k) dp[k] = uint8_t(Reference::Product(w, sp[k]) + Reference::Product(255 - w, dp[k]));
    } else {
      Reference::WritePixel(f, dp, Reference::Plain(f, f, w, Reference::ReadPixel(f, sp), Reference::ReadPixel(f, dp)));
    }
  }
}

// The destination after a same-format transfer that the rectangle kernel hands to a vector kernel.
inline std::vector<uint8_t> ExpectedVectorBlend(RandomTransfer& t) {
  // The blend runs on this copy, and r and p are copies too because clipping changes them. If
  // nothing is left after clipping, the destination comes back unchanged.
  GuardedPlane expected = t.dst;
  RECT r = t.srcRect;
  POINT p = t.point;
  if (ClipBltRect(&r, &p, t.clip, t.dst.Width(), t.dst.Height(), t.src.Width(), t.src.Height())) {
    for (int y = 0; y < r.bottom - r.top; ++y) {
      uint8_t* d = expected.At(p.x, p.y + y);
      const uint8_t* s = t.src.At(r.left, r.top + y);
      if (t.srcAlpha) {
        MaskVectorRow(t.dstFormat, d, s, t.srcAlpha->At(r.left, r.top + y), r.right - r.left, t.ClampedOpacity());
      } else {
        PlainVectorRow(t.dstFormat, d, s, r.right - r.left, t.ClampedOpacity());
      }
    }
  }
  return expected.Bytes();
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
