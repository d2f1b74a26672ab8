// The objects behind GDI handles; private to the GDI area.
#pragma once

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

// A DIB section: rows of `pitch` bytes, bottom-up unless `topDown`.
struct DibBitmap : GdiObject {
  DibBitmap() : GdiObject(Kind::kBitmap) {}
  LONG width = 0;
  LONG height = 0;
  int bitCount = 0;
  bool topDown = false;
  DWORD masks[3] = {0, 0, 0};  // red, green, blue
  LONG pitch = 0;
  std::vector<BYTE> pixels;

  BYTE* Row(LONG y) { return pixels.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * pitch; }
  COLORREF Read(LONG x, LONG y);
  void Write(LONG x, LONG y, COLORREF color);
};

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
