/*
 * Turns a rule image into a byte mask of the requested size, one value per pixel taken from the
 * blue channel. Load reads the file into a temporary surface and hands it to _Build, which
 * allocates the mask, locks the surface and picks the kernel for its pixel format. The kernels are
 * instances of one template that repeats the image over the mask. Each new Load or _Build first
 * drops the old mask, so a failed call leaves none.
 */
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"

#include <cstring>

#include "sdk/base/memory/Allocator.h"
#include "sdk/base/thread/StaticInstance.h"

#include "sdk/graphics2d/image/ColorFormat.h"
#include "sdk/graphics2d/surface/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// The rule value of one pixel: its blue channel scaled to a byte, low bits 0.
template <int Bytes, DWORD BlueMask, int Shift>
BYTE RuleValue(const BYTE* p) {
  // Starts at zero because a 2- or 3-byte copy leaves the upper bytes of v unwritten. The copy
  // also allows pixels at unaligned addresses, as 24-bit ones often are.
  DWORD v = 0;
  std::memcpy(&v, p, Bytes);
  // Five bits shifted by 3 reach at most 248 and four bits shifted by 4 at most 240; only the 24-
  // and 32-bit kernels reach 255.
  return static_cast<BYTE>((v & BlueMask) << Shift);
}

// Walks the mask with two wrapping source counters, so the image repeats in both directions.
template <int Bytes, DWORD BlueMask, int Shift>
void BuildFadeMask(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                   int maskHeight, int width, int height) {
  // The counters wrap by an equality test, so width and height must be at least 1; _Build refuses
  // empty surfaces. A 3-pixel row over a 5-pixel mask reads columns 0, 1, 2, 0, 1, and a mask
  // smaller than the image takes its top left part.
  int sy = 0;
  for (int y = 0; y < maskHeight; ++y) {
    const BYTE* row = bits + static_cast<ptrdiff_t>(sy) * pitch;
    BYTE* out = mask + static_cast<ptrdiff_t>(y) * maskPitch;
    int sx = 0;
    for (int x = 0; x < maskWidth; ++x) {
      out[x] = RuleValue<Bytes, BlueMask, Shift>(row + sx * Bytes);
      if (++sx == width) sx = 0;
    }
    if (++sy == height) sy = 0;
  }
}

}  // namespace

void BuildFadeMask_R5G6B5(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                          int maskHeight, int width, int height) {
  BuildFadeMask<2, 0x1F, 3>(mask, bits, maskPitch, pitch, maskWidth, maskHeight, width, height);
}
void BuildFadeMask_X1R5G5B5(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height) {
  // Same template arguments as for R5G6B5: blue is the low five bits in both layouts.
  BuildFadeMask<2, 0x1F, 3>(mask, bits, maskPitch, pitch, maskWidth, maskHeight, width, height);
}
void BuildFadeMask_A4R4G4B4(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height) {
  BuildFadeMask<2, 0x0F, 4>(mask, bits, maskPitch, pitch, maskWidth, maskHeight, width, height);
}
void BuildFadeMask_R8G8B8(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                          int maskHeight, int width, int height) {
  BuildFadeMask<3, 0xFF, 0>(mask, bits, maskPitch, pitch, maskWidth, maskHeight, width, height);
}
void BuildFadeMask_X8R8G8B8(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height) {
  BuildFadeMask<4, 0xFF, 0>(mask, bits, maskPitch, pitch, maskWidth, maskHeight, width, height);
}

CBitmapFadeInfo* CBitmapFadeInfo::GetInstance() { return Thread::StaticInstance<CBitmapFadeInfo>::Get(); }

CBitmapFadeInfo::CBitmapFadeInfo()
    : m_Mask(nullptr), m_Width(0), m_Height(0), m_Pitch(0), m_VagueValue(255) {}

CBitmapFadeInfo::~CBitmapFadeInfo() { Release(); }

// Leaves m_VagueValue alone, so a softness set earlier also applies to the next mask. Nulling the
// pointer keeps a second call from freeing the same block again.
void CBitmapFadeInfo::Release() {
  MemoryFree(m_Mask);
  m_Mask = nullptr;
  m_Width = m_Height = m_Pitch = 0;
}

bool CBitmapFadeInfo::Load(const std::string& fileName, int width, int height) {
  Release();
  CSurface rule;
  // The image is asked for in 24 bits, whatever the file holds, so the rule value keeps all eight
  // bits of blue. The surface is needed only until _Build has filled the mask.
  if (!rule.Load(fileName, false, PixelFormatCode_R8G8B8, 0)) return false;
  return _Build(&rule, width, height);
}

bool CBitmapFadeInfo::_Build(ISurface* surface, int width, int height) {
  Release();
  if (!surface) return false;
  const SIZE size = surface->GetSize();
  if (size.cx <= 0 || size.cy <= 0 || width < 0 || height < 0) return false;
  const int maskWidth = width ? width : size.cx;
  const int maskHeight = height ? height : size.cy;
  // Rows are padded to a multiple of 4: a width of 10 gives a pitch of 12. Readers must step by
  // m_Pitch, not by m_Width.
  const int pitch = (maskWidth + 3) & ~3;
  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(maskHeight);
  auto* mask = static_cast<BYTE*>(MemoryAllocate(bytes));
  if (!mask) return false;
  // Gives the padding bytes, which no kernel writes, a defined value.
  std::memset(mask, 0, bytes);
  // Must come before GetBits, since some surfaces have a pixel plane only while locked, and must
  // last until the kernel has run.
  CSurfaceLocker lock(surface);
  const BYTE* bits = surface->GetBits();
  if (!bits) {
    MemoryFree(mask);
    return false;
  }
  // The members are set only once both the mask and the pixels are at hand, so the failure paths
  // above have just the local block to free.
  m_Mask = mask;
  m_Width = maskWidth;
  m_Height = maskHeight;
  m_Pitch = pitch;
  using Kernel = void (*)(BYTE*, const BYTE*, int, int, int, int, int, int);
  Kernel kernel = nullptr;
  switch (FormatBitCount(surface->GetFormat())) {
    case 16:
      // A 16-bit format other than the two tested here is read as X1R5G5B5.
      kernel = surface->GetFormat() == PixelFormatCode_R5G6B5     ? BuildFadeMask_R5G6B5
               : surface->GetFormat() == PixelFormatCode_A4R4G4B4 ? BuildFadeMask_A4R4G4B4
                                                                  : BuildFadeMask_X1R5G5B5;
      break;
    case 24: kernel = BuildFadeMask_R8G8B8; break;
    case 32: kernel = BuildFadeMask_X8R8G8B8; break;
    default: break;
  }
  // For any other bit count no kernel runs: the mask stays all zero and the call still returns
  // true.
  if (kernel) kernel(m_Mask, bits, m_Pitch, surface->GetPitch(), m_Width, m_Height, size.cx, size.cy);
  return true;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
