// Copying one bottom-up 24-bit RGB frame into a locked texture, upright, clipped to both the
// sample's data and the texture's image.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstddef>

namespace VostGameSDK4th::Base::Multimedia {

struct FrameSource {
  const BYTE* bits;
  size_t length;  // bytes the sample holds
  int width, height, pitch;
};

struct FrameTarget {
  BYTE* bits;
  int pitch;
  int width, height;  // the texture's image
  DWORD format;       // D3DFMT_X8R8G8B8 (22) or D3DFMT_A1R5G5B5 (25); any other copies nothing
};

// The pitch of a 24-bit row: width x 3 raised to the next multiple of 4.
inline int SourcePitch(int width) { return (width * 3 + 3) & ~3; }

// Whether a video format's biWidth and biHeight describe a picture the renderer takes: larger
// than any texture is refused, which keeps every row and pitch computation in range.
inline bool IsPlayableSize(LONG width, LONG height) {
  constexpr LONG kLargestSide = 16384;
  return width > 0 && width <= kLargestSide && height != 0 && height >= -kLargestSide && height <= kLargestSide;
}

void CopyFrame(const FrameSource& source, const FrameTarget& target);

// One row of `count` pixels to X8R8G8B8, four pixels from three 32-bit reads at a time.
void ConvertRowX8R8G8B8(const BYTE* source, DWORD* target, int count);

}  // namespace VostGameSDK4th::Base::Multimedia
