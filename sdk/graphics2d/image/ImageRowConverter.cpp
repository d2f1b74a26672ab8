/*
 * Copies a picture's bottom-up rows into a top-down destination while converting the pixel format,
 * and optionally sets the alpha. The public functions pack their arguments into a RowJob and call
 * Dispatch, which finds the ConvertRows instance for the format pair in a table built at compile
 * time. For each row, ConvertRows lets WidenLeadingPixels do what it can with AVX2 and ConvertRow
 * finish the rest, so both must produce identical pixels.
 */
#include "sdk/graphics2d/image/ImageRowConverter.h"

#include <cstring>
#include <type_traits>

#include "sdk/base/system/CPUID.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/image/WidenRows.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {


// Fixed at compile time. Plain leaves alpha to the format conversion, kAlpha takes it from the
// alpha rows, ColorKey does the same but clears it for pixels of the key colour, and kToAlpha
// writes the source's blue into the alpha of pixels already in the destination.
enum class Variant { Plain, ColorKey, kAlpha, kToAlpha };

// Gives every table entry the same signature. The public functions fill it by position, so the
// field order matters.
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
  // Equal formats are copied byte for byte, the fourth byte included.
  if constexpr (std::is_same_v<D, S>)
    std::memcpy(d, s, D::kBytes);
  else
    D::StoreCopy(d, S::Load(s));
}

// The key is 0xRRGGBB and its top byte is ignored, so 0xFF00FF00 and 0x0000FF00 both match pure
// green. The comparison uses the colour as S::Load returns it.
bool KeyMatches(const PixelBgra& c, DWORD key) {
  return c.r == ((key >> 16) & 0xFF) && c.g == ((key >> 8) & 0xFF) && c.b == (key & 0xFF);
}

template <Variant V, typename D, typename S>
void ConvertRow(BYTE* d, const BYTE* s, const BYTE* alpha, DWORD key, int width) {
  for (int x = 0; x < width; ++x, d += D::kBytes, s += S::kBytes) {
    if constexpr (V == Variant::kToAlpha) {
      // Only the alpha field changes: the colour survives its own round trip unchanged.
      PixelBgra c = D::Load(d);
      c.a = S::Load(s).b;
      // Destinations without alpha take the plain route, so a pixel of the key colour is copied
      // there like any other.
      D::StoreBlended(d, c);
    } else if constexpr (V == Variant::Plain || !D::kHasAlpha) {
      ConvertPlainPixel<D, S>(d, s);
    } else {
      PixelBgra c = S::Load(s);
      // Without alpha rows a pixel is opaque. The key test comes afterwards, so it wins over the
      // alpha row.
      c.a = alpha ? alpha[x] : 255;
      if constexpr (V == Variant::ColorKey)
        if (KeyMatches(c, key)) c.a = 0;
      D::StoreCopy(d, c);
    }
  }
}

// 24-bit rows into 32-bit pixels have a vector row (the fourth byte as ConvertRow writes it).
template <Variant V, typename D, typename S>
constexpr bool kWidensRgb = V != Variant::kToAlpha && std::is_same_v<S, Format::R8G8B8> &&
                            (std::is_same_v<D, Format::A8R8G8B8> || std::is_same_v<D, Format::X8R8G8B8>);

// The leading pixels of a row done by the vector row, where the pair and the processor have one.
template <Variant V, typename D, typename S>
int WidenLeadingPixels(bool vector, BYTE* d, const BYTE* s, const BYTE* a, const DWORD& key, int width) {
  if constexpr (kWidensRgb<V, D, S>) {
    if (!vector) return 0;
    // The fourth byte is 0 for a destination without alpha and 255 where no alpha row is given;
    // the key is passed only for ColorKey.
    if constexpr (!D::kHasAlpha) return WidenRgbRowAvx2(d, s, nullptr, 0, nullptr, width);
    if constexpr (V == Variant::Plain) return WidenRgbRowAvx2(d, s, nullptr, 255, nullptr, width);
    return WidenRgbRowAvx2(d, s, a, 255, V == Variant::ColorKey ? &key : nullptr, width);
  }
  return 0;
}

// Destination row y is read from source row height - 1 - y; alpha rows are read forwards.
template <Variant V, typename D, typename S>
void ConvertRows(const RowJob& job) {
  // There is no alpha field to write, so nothing happens, yet Dispatch still reports success.
  if constexpr (V == Variant::kToAlpha && !D::kHasAlpha) return;
  // Asked once per image, and for pairs without a vector row the processor is not asked at all.
  const bool vector = kWidensRgb<V, D, S> && (Auxiliary::CCPUID::GetInstance()->m_Feature & Auxiliary::CCPUID::kAVX2);
  for (int y = 0; y < job.height; ++y) {
    BYTE* d = job.dest + static_cast<ptrdiff_t>(y) * job.destPitch;
    // With 3 rows, destination row 0 reads source row 2. The ptrdiff_t casts keep large offsets
    // from overflowing an int in 64-bit builds.
    const BYTE* s = job.src + static_cast<ptrdiff_t>(job.height - 1 - y) * job.srcPitch;
    const BYTE* a = job.alpha ? job.alpha + static_cast<ptrdiff_t>(y) * job.alphaPitch : nullptr;
    // If 16 of 21 pixels are done, ConvertRow goes on 64 bytes into the destination, 48 into the
    // source and 16 into the alpha row, for the last 5.
    const int done = WidenLeadingPixels<V, D, S>(vector, d, s, a, job.key, job.width);
    ConvertRow<V, D, S>(d + done * D::kBytes, s + done * S::kBytes, a ? a + done : nullptr, job.key, job.width - done);
  }
}

using RowsFn = void (*)(const RowJob&);

// Binds the variant, leaving a template over two formats for the table to instantiate.
template <Variant V>
struct RowsFor {
  template <class D, class S>
  struct Maker {
    static constexpr RowsFn Get() { return &ConvertRows<V, D, S>; }
  };
};

// One routine per format pair and variant, chosen by destination then source.
template <Variant V>
bool Dispatch(DWORD destFormat, DWORD srcFormat, const RowJob& job) {
  static constexpr FormatPairTable<RowsFn, RowsFor<V>::template Maker> kTable;
  const RowsFn rows = kTable.Find(destFormat, srcFormat);
  // An unsupported pair fails before any pixel is touched, whereas an empty size with a supported
  // pair succeeds and does nothing.
  if (!rows) return false;
  if (job.width > 0 && job.height > 0) rows(job);
  return true;
}

}  // namespace

// alphaBits may be null; pixels other than the key colour are then opaque.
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
  return Dispatch<Variant::kAlpha>(
      destFormat, srcFormat,
      {destBits, destPitch, srcBits, srcPitch, alphaBits, alphaPitch, 0, width, height});
}

bool ConvertImageRowsToAlpha(BYTE* destBits, LONG destPitch, DWORD destFormat,
                             const BYTE* srcBits, LONG srcPitch, DWORD srcFormat, int width,
                             int height) {
  return Dispatch<Variant::kToAlpha>(
      destFormat, srcFormat, {destBits, destPitch, srcBits, srcPitch, nullptr, 0, 0, width, height});
}

bool ConvertImageRows(BYTE* destBits, LONG destPitch, DWORD destFormat, const BYTE* srcBits,
                      LONG srcPitch, DWORD srcFormat, int width, int height) {
  return Dispatch<Variant::Plain>(
      destFormat, srcFormat, {destBits, destPitch, srcBits, srcPitch, nullptr, 0, 0, width, height});
}

// The formats come before the pitches here, unlike in ConvertImageRows. DWORD and LONG convert
// silently, so swapped arguments would still compile.
bool ConvertDibToSurface(BYTE* destBits, const BYTE* srcBits, DWORD destFormat, DWORD srcFormat,
                         LONG destPitch, LONG srcPitch, int width, int height) {
  return ConvertImageRows(destBits, destPitch, destFormat, srcBits, srcPitch, srcFormat, width,
                          height);
}

// A depth of 8 has no case and gives 0. The BMP reader widens such files and reports 24, which
// gives 20.
DWORD ImageBitCountToFormat(int bitCount) {
  switch (bitCount) {
    case 15: return 24;
    case 16: return 23;
    case 24: return 20;
    case 32: return 22;
    default: return 0;
  }
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
