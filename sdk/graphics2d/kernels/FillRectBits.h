#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/graphics2d/kernels/FormatNames.h"

// Fill, BMP-row and stretch kernels of the surface operations. Geometry as ClipBltRect takes it: a
// destination point, a source rectangle, a clip rectangle and the two sizes (one surface in both roles
// for the fill and BMP operations). Colours are A8R8G8B8 values read once per call.
namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Fills the rectangle with the colour; with an alpha plane the plane takes the colour's alpha and
// the pixel's own alpha is left opaque.
bool FillRectBits(DWORD format, BYTE* bits, int32_t pitch, BYTE* alphaBits, int32_t alphaPitch, const DWORD* color,
                  POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize);

// Replaces only the colour fields; alpha and unused bits keep their values.
bool FillRGBRectBits(DWORD format, BYTE* bits, int32_t pitch, const DWORD* color, POINT dstPoint, RECT srcRect,
                     RECT clip, SIZE dstSize, SIZE srcSize);

// Converts the rectangle into bottom-up rows of blue, green, red bytes (buffer row 0 holds the bottom
// row); the bytes after 3 x width of each buffer row are not written.
bool ConvertRowsToBmp24(DWORD format, const BYTE* bits, int32_t pitch, BYTE* buffer, int32_t bufferStride,
                        POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize);

// The per-format kernels behind the three dispatchers above, with their arguments less the format.
// The BMP rows of X8R8G8B8 and X4R4G4B4 are those of A8R8G8B8 and A4R4G4B4.
#define VOST_BMP_ROW_FORMATS(X) X(R8G8B8) X(A8R8G8B8) X(R5G6B5) X(X1R5G5B5) X(A1R5G5B5) X(A4R4G4B4) X(R3G3B2) X(A8R3G3B2)
#define VOST_DECLARE_FILL_KERNELS(F)                                                                              \
  bool FillRectBits_##F(BYTE* bits, int32_t pitch, BYTE* alphaBits, int32_t alphaPitch, const DWORD* color,       \
                        POINT dstPoint, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize);                     \
  bool FillRGBRectBits_##F(BYTE* bits, int32_t pitch, const DWORD* color, POINT dstPoint, RECT srcRect, RECT clip, \
                           SIZE dstSize, SIZE srcSize);
VOST_EACH_COLOR_FORMAT(VOST_DECLARE_FILL_KERNELS)
#undef VOST_DECLARE_FILL_KERNELS
#define VOST_DECLARE_BMP_ROW_KERNEL(F)                                                                 \
  bool ConvertRowToBmp24_##F(const BYTE* bits, int32_t pitch, BYTE* buffer, int32_t bufferStride, POINT dstPoint, \
                             RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize);
VOST_BMP_ROW_FORMATS(VOST_DECLARE_BMP_ROW_KERNEL)
#undef VOST_DECLARE_BMP_ROW_KERNEL

// The scaled blit validates and clips but draws nothing: true exactly when the scaled clip leaves
// nothing to draw.
bool StretchBltBits(BYTE* dstBits, DWORD dstFormat, const BYTE* srcBits, DWORD srcFormat, SIZE dstSize,
                    SIZE srcSize, RECT dstRect, RECT srcRect, RECT clip);
bool ClipStretchBlt(const BYTE* srcBits, RECT dstRect, RECT srcRect, RECT clip, SIZE dstSize, SIZE srcSize);

// The destination rectangle a scaled blit covers, or all zeros.
RECT CalcStretchBltRect(DWORD dstFormat, DWORD srcFormat, const BYTE* dstBits, const BYTE* srcBits, SIZE dstSize,
                        SIZE srcSize, RECT dstRect, RECT srcRect, RECT clip);
RECT CalcStretchBltRectForPair(SIZE dstSize, SIZE srcSize, RECT dstRect, RECT srcRect, RECT clip);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
