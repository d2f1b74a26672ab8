#include "sdk/graphics2d/image/ImageRowConverter.h"

#include <cstring>
#include <type_traits>

#include "sdk/graphics2d/image/PixelCodec.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

using PixelCodec::Channels;

enum class Variant { Plain, ColorKey, Alpha, ToAlpha };

struct RowJob {
  BYTE* dest;
  LONG destPitch;
  const BYTE* src;
  LONG srcPitch;
  const BYTE* alpha;
  LONG alphaPitch;
  DWORD key;
  int width;
  int height;
};

template <typename D, typename S>
void ConvertPlainPixel(BYTE* d, const BYTE* s) {
  if constexpr (std::is_same_v<D, S>)
    std::memcpy(d, s, D::kBytes);
  else
    D::Encode(d, S::Decode(s));
}

bool KeyMatches(const Channels& c, DWORD key) {
  return c.r == ((key >> 16) & 0xFF) && c.g == ((key >> 8) & 0xFF) && c.b == (key & 0xFF);
}

template <Variant V, typename D, typename S>
void ConvertRow(BYTE* d, const BYTE* s, const BYTE* alpha, DWORD key, int width) {
  for (int x = 0; x < width; ++x, d += D::kBytes, s += S::kBytes) {
    if constexpr (V == Variant::ToAlpha) {
      if constexpr (D::kHasAlpha) D::EncodeAlpha(d, S::Decode(s).b);
    } else if constexpr (V == Variant::Plain || !D::kHasAlpha) {
      ConvertPlainPixel<D, S>(d, s);
    } else {
      Channels c = S::Decode(s);
      c.a = alpha ? alpha[x] : 255;
      if constexpr (V == Variant::ColorKey)
        if (KeyMatches(c, key)) c.a = 0;
      D::Encode(d, c);
    }
  }
}

// Destination row y is read from source row height - 1 - y; alpha rows are read forwards.
template <Variant V, typename D, typename S>
void ConvertRows(const RowJob& job) {
  if constexpr (V == Variant::ToAlpha && !D::kHasAlpha) return;
  for (int y = 0; y < job.height; ++y) {
    BYTE* d = job.dest + static_cast<ptrdiff_t>(y) * job.destPitch;
    const BYTE* s = job.src + static_cast<ptrdiff_t>(job.height - 1 - y) * job.srcPitch;
    const BYTE* a = job.alpha ? job.alpha + static_cast<ptrdiff_t>(y) * job.alphaPitch : nullptr;
    ConvertRow<V, D, S>(d, s, a, job.key, job.width);
  }
}

template <Variant V>
bool Dispatch(DWORD destFormat, DWORD srcFormat, const RowJob& job) {
  bool pairSupported = false;
  PixelCodec::WithFormat(destFormat, [&]<typename D>() {
    pairSupported = PixelCodec::WithFormat(srcFormat, [&]<typename S>() {
      if (job.width > 0 && job.height > 0) ConvertRows<V, D, S>(job);
    });
  });
  return pairSupported;
}

}  // namespace

bool ConvertImageRowsColorKey(BYTE* destBits, LONG destPitch, DWORD destFormat,
                              const BYTE* srcBits, LONG srcPitch, DWORD srcFormat,
                              const BYTE* alphaBits, LONG alphaPitch, DWORD colorKey, int width,
                              int height) {
  return Dispatch<Variant::ColorKey>(
      destFormat, srcFormat,
      {destBits, destPitch, srcBits, srcPitch, alphaBits, alphaPitch, colorKey, width, height});
}

bool ConvertImageRowsAlpha(BYTE* destBits, LONG destPitch, DWORD destFormat, const BYTE* srcBits,
                           LONG srcPitch, DWORD srcFormat, const BYTE* alphaBits,
                           LONG alphaPitch, int width, int height) {
  return Dispatch<Variant::Alpha>(
      destFormat, srcFormat,
      {destBits, destPitch, srcBits, srcPitch, alphaBits, alphaPitch, 0, width, height});
}

bool ConvertImageRowsToAlpha(BYTE* destBits, LONG destPitch, DWORD destFormat,
                             const BYTE* srcBits, LONG srcPitch, DWORD srcFormat, int width,
                             int height) {
  return Dispatch<Variant::ToAlpha>(
      destFormat, srcFormat, {destBits, destPitch, srcBits, srcPitch, nullptr, 0, 0, width, height});
}

bool ConvertImageRows(BYTE* destBits, LONG destPitch, DWORD destFormat, const BYTE* srcBits,
                      LONG srcPitch, DWORD srcFormat, int width, int height) {
  return Dispatch<Variant::Plain>(
      destFormat, srcFormat, {destBits, destPitch, srcBits, srcPitch, nullptr, 0, 0, width, height});
}

bool ConvertDibToSurface(BYTE* destBits, const BYTE* srcBits, DWORD destFormat, DWORD srcFormat,
                         LONG destPitch, LONG srcPitch, int width, int height) {
  return ConvertImageRows(destBits, destPitch, destFormat, srcBits, srcPitch, srcFormat, width,
                          height);
}

DWORD ImageBitCountToFormat(int bitCount) {
  switch (bitCount) {
    case 15: return 24;
    case 16: return 23;
    case 24: return 20;
    case 32: return 22;
    default: return 0;
  }
}

namespace PixelCodec {
int BitCount(DWORD code) {
  int bits = 0;
  if (!WithFormat(code, [&]<typename F>() { bits = F::kBytes * 8; })) bits = code == 28 ? 8 : 0;
  return bits;
}
}  // namespace PixelCodec

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
