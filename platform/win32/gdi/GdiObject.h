// The objects behind GDI handles; private to the GDI area.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32/gdi/Gdi.h"

namespace vost::gdi {

class FontFace;

struct GdiObject {
  enum class Kind { kBitmap, kFont, kBrush };
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  HGDIOBJ handle = nullptr;  // set when the handle table takes it
};

// One colour channel of a DIB pixel: where its bits sit.
struct MaskField {
  int shift = 0;
  int bits = 0;
};

// Bytes of one row of a device-independent bitmap: rows are padded to whole 32-bit words.
inline LONG DibPitch(LONG width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// A DIB section: rows of `pitch` bytes, bottom-up unless `topDown`.
struct DibBitmap : GdiObject {
  DibBitmap() : GdiObject(Kind::kBitmap) {}
  LONG width = 0;
  LONG height = 0;
  int bitCount = 0;
  int bytesPerPixel = 0;
  bool topDown = false;
  DWORD masks[3] = {0, 0, 0};  // red, green, blue
  MaskField fields[3];         // the masks decoded once, for the pixel loops
  bool byteChannels = false;   // 24 bits: blue, green, red, a byte each
  LONG pitch = 0;
  std::vector<BYTE> pixels;

  // Sets the depth and masks; call before any pixel access.
  void SetFormat(int bits, const DWORD channelMasks[3]);
  BYTE* Row(LONG y) { return pixels.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * pitch; }
  BYTE* Pixel(LONG x, LONG y) { return Row(y) + static_cast<size_t>(x) * bytesPerPixel; }
  COLORREF Decode(const BYTE* pixel) const;
  DWORD Encode(COLORREF color) const;
  void Store(BYTE* pixel, DWORD value) const { std::memcpy(pixel, &value, static_cast<size_t>(bytesPerPixel)); }
  // Writes `color` to `count` pixels from (x, y); the span must lie inside the bitmap.
  void FillSpan(LONG x, LONG y, LONG count, COLORREF color);
};

inline BYTE WidenField(DWORD v, MaskField f) {
  if (!f.bits) return 0;
  const DWORD value = (v >> f.shift) & ((1u << f.bits) - 1);
  return static_cast<BYTE>(f.bits >= 8 ? value >> (f.bits - 8) : value << (8 - f.bits));
}

inline DWORD NarrowField(BYTE c, MaskField f) {
  if (!f.bits) return 0;
  const DWORD value = f.bits >= 8 ? DWORD(c) << (f.bits - 8) : DWORD(c) >> (8 - f.bits);
  return value << f.shift;
}

inline COLORREF DibBitmap::Decode(const BYTE* pixel) const {
  DWORD v = 0;
  std::memcpy(&v, pixel, static_cast<size_t>(bytesPerPixel));
  return RGB(WidenField(v, fields[0]), WidenField(v, fields[1]), WidenField(v, fields[2]));
}

inline DWORD DibBitmap::Encode(COLORREF color) const {
  return NarrowField(GetRValue(color), fields[0]) | NarrowField(GetGValue(color), fields[1]) |
         NarrowField(GetBValue(color), fields[2]);
}

struct Brush : GdiObject {
  explicit Brush(COLORREF c) : GdiObject(Kind::kBrush), color(c) {}
  COLORREF color;
  bool hollow = false;
};

struct Font : GdiObject {
  Font() : GdiObject(Kind::kFont) {}
  std::shared_ptr<FontFace> face;
};

struct DeviceContext {
  DibBitmap* bitmap = nullptr;
  Font* font = nullptr;
  Brush* brush = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
};

// Handle checks: null for a handle that is not a live object of the kind.
DeviceContext* ToDC(HDC hdc);
GdiObject* ToObject(HGDIOBJ object);
// The font of a DC, or the default font when none is selected.
Font* SelectedFont(DeviceContext* dc);
bool FontSmoothing();
// Registers a new object as a live handle.
HGDIOBJ NewObject(std::unique_ptr<GdiObject> object);
// Live DCs, bitmaps, fonts and brushes of the process, stock objects not counted.
size_t LiveObjectCount();

}  // namespace vost::gdi
