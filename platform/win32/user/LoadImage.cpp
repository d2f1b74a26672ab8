// Bitmaps from BMP files: uncompressed 8-bit (with its palette), 24-bit and 32-bit pictures
// become 24-bit DIB sections; anything else, or a file shorter than its headers say, is refused.
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/gdi/GdiObject.h"
#include "platform/win32/kernel/FileApi.h"
#include "platform/win32/user/User.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr LONG kLargestSide = 16384;
constexpr WORD kBitmapMagic = 0x4D42;  // "BM"

std::vector<BYTE> ReadWholeFile(LPCSTR path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  std::vector<BYTE> bytes;
  DWORD read = 0;
  if (size != INVALID_FILE_SIZE && high == 0) {
    bytes.resize(size);
    if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

HBITMAP DecodeBitmap(const std::vector<BYTE>& file) {
  BITMAPFILEHEADER head{};
  BITMAPINFOHEADER info{};
  if (file.size() < sizeof head + sizeof info) return nullptr;
  std::memcpy(&head, file.data(), sizeof head);
  std::memcpy(&info, file.data() + sizeof head, sizeof info);
  const int bits = info.biBitCount;
  // The height's sign gives the row order; the most negative height has no size to turn it into.
  const LONG width = info.biWidth, height = info.biHeight < -kLargestSide ? 0 : std::abs(info.biHeight);
  if (head.bfType != kBitmapMagic || info.biSize < sizeof info || info.biCompression != BI_RGB ||
      (bits != 8 && bits != 24 && bits != 32) || width <= 0 || height <= 0 || width > kLargestSide ||
      height > kLargestSide)
    return nullptr;
  const LONG sourcePitch = vost::gdi::DibPitch(width, bits);
  const size_t paletteAt = sizeof head + info.biSize;
  const size_t colours = bits == 8 ? (info.biClrUsed ? info.biClrUsed : 256) : 0;
  if (colours > 256 || paletteAt + colours * 4 > file.size() || head.bfOffBits > file.size() ||
      file.size() - head.bfOffBits < static_cast<size_t>(sourcePitch) * height)
    return nullptr;
  BITMAPINFO target{};
  target.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, info.biHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap) return nullptr;
  const LONG targetPitch = vost::gdi::DibPitch(width, 24);
  // Rows keep their order: the new section is bottom-up or top-down as the file is.
  for (LONG row = 0; row < height; ++row) {
    const BYTE* from = file.data() + head.bfOffBits + static_cast<size_t>(row) * sourcePitch;
    BYTE* to = static_cast<BYTE*>(pixels) + static_cast<size_t>(row) * targetPitch;
    for (LONG x = 0; x < width; ++x, to += 3) {
      const BYTE* colour = bits == 8 ? file.data() + paletteAt + std::min<size_t>(from[x], colours - 1) * 4
                                     : from + x * (bits / 8);
      std::memcpy(to, colour, 3);
    }
  }
  return bitmap;
}

}  // namespace

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int, int, UINT flags) {
  if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || !name) return nullptr;
  return DecodeBitmap(ReadWholeFile(name));
}
