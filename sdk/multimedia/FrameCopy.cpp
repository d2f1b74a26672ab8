/*
 * Converts 24-bit rows to 32-bit or 16-bit pixels and turns the frame upright. CopyFrame clips the
 * size first, then walks the source forwards and the target backwards, with one row converter per
 * format.
 */
#include "sdk/multimedia/FrameCopy.h"

#include <algorithm>
#include <cstring>

namespace VostGameSDK4th::Base::Multimedia {

namespace {

constexpr DWORD kFormatX8R8G8B8 = 22;
constexpr DWORD kFormatA1R5G5B5 = 25;

DWORD Read32(const BYTE* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, 4);
  return value;
}

void ConvertRowA1R5G5B5(const BYTE* source, WORD* target, int count) {
  // Keeps the top five bits of each channel and sets the alpha bit: bytes FF 00 00 (pure blue)
  // become 0x801F.
  for (int x = 0; x < count; ++x, source += 3)
    target[x] = WORD(0x8000 | (source[2] >> 3) << 10 | (source[1] >> 3) << 5 | (source[0] >> 3));
}

}  // namespace

void ConvertRowX8R8G8B8(const BYTE* source, DWORD* target, int count) {
  int x = 0;
  for (; x + 4 <= count; x += 4, source += 12) {
    const DWORD w0 = Read32(source), w1 = Read32(source + 4), w2 = Read32(source + 8);
    target[x] = 0xFF000000u | (w0 & 0xFFFFFFu);
    // The words are little-endian, so pixel 1 is split: its blue is the top byte of w0, its green
    // and red the low half of w1.
    target[x + 1] = 0xFF000000u | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
    target[x + 2] = 0xFF000000u | (w1 >> 16) | ((w2 & 0xFFu) << 16);
    target[x + 3] = 0xFF000000u | (w2 >> 8);
  }
  // Takes the zero to three pixels left over from the groups of four.
  for (; x < count; ++x, source += 3)
    target[x] = 0xFF000000u | DWORD(source[2]) << 16 | DWORD(source[1]) << 8 | source[0];
}

void CopyFrame(const FrameSource& source, const FrameTarget& target) {
  if (target.format != kFormatX8R8G8B8 && target.format != kFormatA1R5G5B5) return;
  if (!source.bits || !target.bits || source.width <= 0 || source.pitch <= 0) return;
  const int width = std::min(source.width, target.width);
  const int rows = std::min(source.height, target.height);
  if (width <= 0 || rows <= 0) return;
  // Only rows whose pixels the sample holds are read.
  const size_t rowBytes = size_t(width) * 3;
  // Also keeps the unsigned subtraction below from wrapping.
  if (source.length < rowBytes) return;
  // The last row needs its pixels but not its padding: with 6-byte rows, pitch 8 and 14 bytes
  // held, (14 - 6) / 8 + 1 = 2 rows.
  const int heldRows = int(std::min<size_t>(rows, (source.length - rowBytes) / size_t(source.pitch) + 1));
  // Bottom-up: the first source row is the last row of the image.
  BYTE* row = target.bits + size_t(target.height - 1) * target.pitch;
  const BYTE* from = source.bits;
  for (int y = 0; y < heldRows; ++y, from += source.pitch, row -= target.pitch) {
    if (target.format == kFormatX8R8G8B8)
      ConvertRowX8R8G8B8(from, reinterpret_cast<DWORD*>(row), width);
    else
      ConvertRowA1R5G5B5(from, reinterpret_cast<WORD*>(row), width);
  }
}

}  // namespace VostGameSDK4th::Base::Multimedia
