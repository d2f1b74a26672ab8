// Handles, memory device contexts, DIB sections, brushes and the pixel transfers between them.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/gdi/GdiHandleTable.h"

namespace vost::gdi {

namespace {

// Turns a channel mask into the position of its lowest set bit and the length of the run of ones
// from there: 0x03E0 gives shift 5 and 5 bits. A zero mask has to leave early, because the first
// loop would never meet a set bit.
MaskField FieldOf(DWORD mask) {
  MaskField f;
  if (!mask) return f;
  while (!((mask >> f.shift) & 1)) ++f.shift;
  while (f.shift + f.bits < 32 && ((mask >> (f.shift + f.bits)) & 1)) ++f.bits;
  return f;
}

// Default masks of BI_RGB: 5-5-5 for 16 bits, 8-8-8 for 24 and 32.
void DefaultMasks(int bitCount, DWORD masks[3]) {
  // The order is red, green, blue, the same as the masks that follow a BI_BITFIELDS header.
  if (bitCount == 16) {
    masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000; masks[1] = 0x00FF00; masks[2] = 0x0000FF;
  }
}

}  // namespace

// Sets depth, masks and derived fields together, so they cannot disagree. The masks must be in
// red, green, blue order; pitch and pixels are left to the caller.
void DibBitmap::SetFormat(int bits, const DWORD channelMasks[3]) {
  bitCount = bits;
  bytesPerPixel = bits / 8;
  for (int i = 0; i < 3; ++i) {
    masks[i] = channelMasks[i];
    fields[i] = FieldOf(channelMasks[i]);
  }
  // 24 bits always take the default masks; 32 bits keep a fourth byte the blend must clear.
  byteChannels = bits == 24;
}

// Does no clipping: the caller must pass a span that lies wholly inside the bitmap, as PatBlt
// does. The colour is encoded once for the whole span.
void DibBitmap::FillSpan(LONG x, LONG y, LONG count, COLORREF color) {
  const DWORD value = Encode(color);
  BYTE* p = Pixel(x, y);
  // An encoded value of zero is zero in every byte at any depth, so the span can be cleared in one
  // go.
  if (value == 0) {
    std::memset(p, 0, static_cast<size_t>(count) * bytesPerPixel);
    return;
  }
  for (LONG i = 0; i < count; ++i, p += bytesPerPixel) Store(p, value);
}

DeviceContext* ToDC(HDC hdc) { return GdiHandleTable::Get().FindDC(hdc); }

GdiObject* ToObject(HGDIOBJ object) { return GdiHandleTable::Get().FindObject(object); }

HGDIOBJ NewObject(std::unique_ptr<GdiObject> object) { return GdiHandleTable::Get().AddObject(std::move(object)); }

size_t LiveObjectCount() { return GdiHandleTable::Get().CountLive(); }

}  // namespace vost::gdi

using namespace vost::gdi;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared before any check, so a refused request never leaves the caller a stale pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is ruled out before std::abs, which cannot represent its positive counterpart. The
  // 32768 limit on each side also keeps the later size arithmetic in range.
  const bool sizeOk = h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT32_MIN &&
                      h.biWidth <= 32768 && std::abs(h.biHeight) <= 32768;
  const bool depthOk = h.biBitCount == 16 || h.biBitCount == 24 || h.biBitCount == 32;
  const bool compressionOk =
      h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && h.biBitCount != 24);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || !sizeOk || !depthOk || !compressionOk) return nullptr;
  auto dib = std::make_unique<DibBitmap>();
  dib->width = h.biWidth;
  dib->height = std::abs(h.biHeight);
  // A negative height means the first row in memory is the top one; height itself is stored as a
  // positive number.
  dib->topDown = h.biHeight < 0;
  DWORD masks[3];
  if (h.biCompression == BI_BITFIELDS)
    std::memcpy(masks, reinterpret_cast<const BYTE*>(info) + h.biSize, sizeof(masks));
  else
    DefaultMasks(h.biBitCount, masks);
  dib->SetFormat(h.biBitCount, masks);
  dib->pitch = DibPitch(dib->width, dib->bitCount);
  // New sections start with every byte zero.
  dib->pixels.assign(static_cast<size_t>(dib->pitch) * dib->height, 0);
  // The caller draws straight into this buffer, so pixels must not be resized while the bitmap
  // lives. The address is read before dib is moved away, and moving the unique_ptr does not change
  // it.
  if (bits) *bits = dib->pixels.data();
  return static_cast<HBITMAP>(static_cast<void*>(NewObject(std::move(dib))));
}

// The reference context is ignored; the new one starts without a selected bitmap, which makes
// drawing calls such as BitBlt fail until SelectObject gives it one.
HDC CreateCompatibleDC(HDC) { return GdiHandleTable::Get().AddDC(std::make_unique<DeviceContext>()); }

BOOL DeleteDC(HDC hdc) { return GdiHandleTable::Get().RemoveDC(hdc) ? TRUE : FALSE; }

// Returns the handle of the object replaced, so that the caller can select it back later. The
// context stores only a plain pointer; the object stays owned by the handle table.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = ToDC(hdc);
  GdiObject* o = ToObject(object);
  if (!dc || !o) return nullptr;
  switch (o->kind) {
    case GdiObject::Kind::kBitmap: {
      // A DC with no bitmap reports the 1 x 1 stock bitmap as the one replaced; null stands for it.
      static DibBitmap* stockBitmap = [] {
        // Made once, on the first bitmap selection in the process, and marked stock so that
        // DeleteObject leaves it alone.
        auto b = std::make_unique<DibBitmap>();
        b->stock = true;
        b->width = b->height = 1;
        b->pitch = 4;
        b->pixels.assign(4, 0);
        DWORD masks[3];
        DefaultMasks(32, masks);
        b->SetFormat(32, masks);
        return static_cast<DibBitmap*>(ToObject(NewObject(std::move(b))));
      }();
      DibBitmap* old = dc->bitmap ? dc->bitmap : stockBitmap;
      auto* next = static_cast<DibBitmap*>(o);
      // Selecting the stock bitmap back returns the context to its empty state, so the usual save,
      // draw and restore sequence leaves no bitmap selected.
      dc->bitmap = next == stockBitmap ? nullptr : next;
      return old->handle;
    }
    case GdiObject::Kind::kFont: {
      Font* old = SelectedFont(dc);
      dc->font = static_cast<Font*>(o);
      return old->handle;
    }
    case GdiObject::Kind::kBrush: {
      // A context without a brush reports the white stock brush, so callers always have a handle
      // to restore.
      Brush* old = dc->brush ? dc->brush : static_cast<Brush*>(ToObject(GetStockObject(WHITE_BRUSH)));
      dc->brush = static_cast<Brush*>(o);
      return old->handle;
    }
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = ToObject(object);
  if (!o) return FALSE;
  // Stock objects are shared, so deletion reports success and keeps them.
  if (o->stock) return TRUE;
  return GdiHandleTable::Get().RemoveObject(object) ? TRUE : FALSE;
}

BOOL GdiFlush() { return TRUE; }  // drawing is done by the time each call returns

HGDIOBJ GetStockObject(int kind) {
  static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
  static std::once_flag brushes, font;
  // Runs once even when several threads ask at the same time. The brushes are built on any
  // request, whatever the kind.
  std::call_once(brushes, [] {
    // Indexed directly by the stock brush number, so the order must follow WHITE_BRUSH through
    // BLACK_BRUSH.
    const COLORREF greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i) stock[i] = NewObject(std::make_unique<Brush>(greys[i]));
    auto hollow = std::make_unique<Brush>(0);
    hollow->hollow = true;
    stock[NULL_BRUSH] = NewObject(std::move(hollow));
    for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i) ToObject(stock[i])->stock = true;
  });
  // The font finds its face through the system's font set-up, which takes a while: made when a
  // font is first asked for, not with the brushes that every window class takes at the start.
  if (kind == SYSTEM_FONT || kind == DEFAULT_GUI_FONT)
    std::call_once(font, [] {
      stock[SYSTEM_FONT] = stock[DEFAULT_GUI_FONT] = static_cast<HGDIOBJ>(static_cast<void*>(
          CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "")));
      // Both font numbers share this one object, so marking it once covers both.
      ToObject(stock[SYSTEM_FONT])->stock = true;
    });
  // Numbers in range that have no object here give null, since the table starts zeroed.
  return kind >= 0 && kind <= DEFAULT_GUI_FONT ? stock[kind] : nullptr;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  GdiObject* found = ToObject(object);
  // Only bitmaps can be described; other kinds, and buffers smaller than a BITMAP, get 0. The
  // pixel pointer handed out is the live buffer, not a copy.
  if (!found || found->kind != GdiObject::Kind::kBitmap || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
  auto* bitmap = static_cast<DibBitmap*>(found);
  *static_cast<BITMAP*>(buffer) = BITMAP{0, bitmap->width, bitmap->height, bitmap->pitch, 1,
                                         static_cast<WORD>(bitmap->bitCount), bitmap->pixels.data()};
  return sizeof(BITMAP);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  DeviceContext* to = ToDC(dest);
  DeviceContext* from = ToDC(source);
  if (!to || !to->bitmap || !from || !from->bitmap || rop != SRCCOPY) return FALSE;
  DibBitmap* d = to->bitmap;
  DibBitmap* s = from->bitmap;
  for (int row = 0; row < height; ++row) {
    const LONG dy = y + row, sy = ySrc + row;
    // Rows outside either bitmap are skipped one by one, while the rest are still copied.
    if (dy < 0 || dy >= d->height || sy < 0 || sy >= s->height) continue;
    // Clips columns against both bitmaps at once. With x = -3, xSrc = 0 and width 10, copying
    // starts at column 3, so source pixel 3 lands on destination pixel 0. With x = 636 on a
    // 640-pixel destination, it ends before column 4.
    const LONG firstCol = std::max<LONG>({0, -x, -xSrc});
    const LONG endCol = std::min<LONG>({width, d->width - x, s->width - xSrc});
    if (firstCol >= endCol) continue;
    const BYTE* src = s->Pixel(xSrc + firstCol, sy);
    BYTE* out = d->Pixel(x + firstCol, dy);
    // Each pixel goes through a COLORREF, so the two bitmaps may differ in depth and masks.
    for (LONG col = firstCol; col < endCol; ++col, src += s->bytesPerPixel, out += d->bytesPerPixel)
      d->Store(out, d->Encode(s->Decode(src)));
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = ToDC(hdc);
  if (!dc || !dc->bitmap) return FALSE;
  COLORREF color;
  if (rop == BLACKNESS) color = 0;
  else if (rop == WHITENESS) color = 0xFFFFFF;
  else if (rop == PATCOPY) {
    Brush* brush = dc->brush ? dc->brush : static_cast<Brush*>(GetStockObject(WHITE_BRUSH));
    // A hollow brush paints nothing, yet the call counts as a success.
    if (brush->hollow) return TRUE;
    color = brush->color;
  } else {
    return FALSE;
  }
  DibBitmap* b = dc->bitmap;
  // Clipped here because FillSpan does not check its span; an empty rectangle simply draws
  // nothing.
  const LONG left = std::max(x, 0), top = std::max(y, 0);
  const LONG right = std::min<LONG>(x + width, b->width), bottom = std::min<LONG>(y + height, b->height);
  for (LONG row = top; row < bottom && left < right; ++row) b->FillSpan(left, row, right - left, color);
  return TRUE;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                      int ySrc, UINT startScan, UINT scanLines, const void* bits,
                      const BITMAPINFO* info, UINT usage) {
  DeviceContext* dc = ToDC(hdc);
  if (!dc || !dc->bitmap || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0)
    return 0;
  // Height carries both size and row order, so its sign is kept apart in topDown.
  const LONG srcHeight = std::abs(h.biHeight);
  const bool topDown = h.biHeight < 0;
  const LONG pitch = DibPitch(h.biWidth, h.biBitCount);
  const int bytes = h.biBitCount / 8;
  const BYTE* base = static_cast<const BYTE*>(bits);
  DibBitmap* dest = dc->bitmap;
  int drawn = 0;
  // Source coordinates count from the bottom-left corner of a bottom-up image.
  for (DWORD row = 0; row < height; ++row) {
    // The destination runs downwards while source rows count upwards: with height 480 and ySrc 0,
    // row 0 takes source row 479 and row 479 takes source row 0.
    const LONG srcRowFromBottom = ySrc + static_cast<LONG>(height - 1 - row);
    if (srcRowFromBottom < static_cast<LONG>(startScan) ||
        srcRowFromBottom >= static_cast<LONG>(startScan + scanLines) || srcRowFromBottom >= srcHeight)
      continue;
    // Converts the count from the bottom to a position in memory. In a 480-row top-down image,
    // source row 479 is memory row 0; in a bottom-up one it stays 479.
    const LONG memoryRow = topDown ? srcHeight - 1 - srcRowFromBottom : srcRowFromBottom;
    const LONG dy = yDest + static_cast<LONG>(row);
    if (dy < 0 || dy >= dest->height) continue;
    const BYTE* src = base + static_cast<size_t>(memoryRow) * pitch;
    // The same clipping as in BitBlt, against the source width and the destination width together.
    const LONG firstCol = std::max<LONG>({0, -xSrc, -xDest});
    const LONG endCol = std::min<LONG>({static_cast<LONG>(width), h.biWidth - xSrc, dest->width - xDest});
    if (firstCol < endCol) {
      const BYTE* p = src + static_cast<size_t>(xSrc + firstCol) * bytes;
      BYTE* out = dest->Pixel(xDest + firstCol, dy);
      // The source bytes lie blue, green, red, hence the reversed indices; the fourth byte of a
      // 32-bit pixel is ignored.
      for (LONG col = firstCol; col < endCol; ++col, p += bytes, out += dest->bytesPerPixel)
        dest->Store(out, dest->Encode(RGB(p[2], p[1], p[0])));
    }
    // Counts rows that pass the vertical checks, including those whose columns are all clipped
    // away.
    ++drawn;
  }
  return drawn;
}
