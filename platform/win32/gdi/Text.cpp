// Fonts, text measuring and anti-aliased text drawing.
#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/win32/gdi/FontFace.h"
#include "platform/win32/gdi/GdiObject.h"

namespace vost::gdi {

namespace {

// Read when a font is created, so a change leaves the fonts that already exist as they are.
std::atomic<bool> g_FontSmoothing{true};

// Sums the same advances that move the pen in TextOutA, so the measured width is where the pen
// ends. Empty text gives 0.
int Extent(FontFace& face, const std::u32string& text) {
  int width = 0;
  for (char32_t c : text) width += face.Advance(c);
  return width;
}

// Adding 127 rounds to nearest: white over black at coverage 128 gives (0 + 32640 + 127) / 255 =
// 128. Coverage 0 returns dest and 255 returns src exactly.
BYTE Mix(BYTE dest, BYTE src, int coverage) {
  return static_cast<BYTE>((dest * (255 - coverage) + src * coverage + 127) / 255);
}

// Blends the glyph's coverage into the bitmap, one clipped row at a time.
void DrawGlyph(DibBitmap* b, const GlyphImage& g, int penX, int baseline, COLORREF color) {
  const LONG left = penX + g.left;
  // Skips the columns left of the bitmap: with left = -3 the loop starts at column 3.
  const int firstCol = static_cast<int>(std::clamp<LONG>(-left, 0, g.width));
  // The lower bound firstCol leaves an empty loop for a glyph wholly past the right edge. In a
  // bitmap 100 wide, a 10-column glyph at left = 95 stops before column 5.
  const int endCol = static_cast<int>(std::clamp<LONG>(b->width - left, firstCol, g.width));
  // Glyph row 0 lies at y = baseline - top, so baseline 10 and top 14 begin at y = -4 and skip
  // four rows.
  const int firstRow = static_cast<int>(std::clamp<LONG>(g.top - baseline, 0, g.rows));
  const int endRow = static_cast<int>(std::clamp<LONG>(b->height - baseline + g.top, firstRow, g.rows));
  const BYTE red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  for (int gy = firstRow; gy < endRow; ++gy) {
    const BYTE* coverage = &g.coverage[static_cast<size_t>(gy) * g.width];
    BYTE* pixel = b->Pixel(left + firstCol, baseline - g.top + gy);
    for (int gx = firstCol; gx < endCol; ++gx, pixel += b->bytesPerPixel) {
      const int c = coverage[gx];
      // Skipping also keeps any bits outside the colour masks, which the Encode below writes as
      // zero.
      if (c == 0) continue;
      if (b->byteChannels) {
        pixel[0] = Mix(pixel[0], blue, c);
        pixel[1] = Mix(pixel[1], green, c);
        pixel[2] = Mix(pixel[2], red, c);
        continue;
      }
      const COLORREF d = b->Decode(pixel);
      b->Store(pixel, b->Encode(RGB(Mix(GetRValue(d), red, c), Mix(GetGValue(d), green, c),
                                    Mix(GetBValue(d), blue, c))));
    }
  }
}

}  // namespace

bool FontSmoothing() { return g_FontSmoothing; }

// The stock handle goes through ToObject before the cast because a handle is a slot index and
// generation, not an address.
Font* SelectedFont(DeviceContext* dc) {
  return dc->font ? dc->font : static_cast<Font*>(ToObject(GetStockObject(SYSTEM_FONT)));
}

}  // namespace vost::gdi

using namespace vost::gdi;

// The unnamed parameters are ignored, the character set among them: the face name is read as
// Shift-JIS whatever the caller passes.
HFONT CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD,
                  DWORD, DWORD, DWORD quality, DWORD, LPCSTR faceName) {
  FontRequest request;
  request.familyUtf8 = ShiftJisToUtf8(faceName ? faceName : "");
  request.height = height;
  request.width = std::max(width, 0);
  request.weight = weight;
  request.italic = italic != 0;
  // An explicit quality overrides the smoothing setting; others, such as DEFAULT_QUALITY, take the
  // setting as it stands now.
  request.antialiased = quality == ANTIALIASED_QUALITY || quality == CLEARTYPE_QUALITY ||
                        (quality != NONANTIALIASED_QUALITY && FontSmoothing());
  auto font = std::make_unique<Font>();
  font->face = FontFace::Get(request);
  return static_cast<HFONT>(static_cast<void*>(NewObject(std::move(font))));
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int bytes, LPSIZE size) {
  DeviceContext* dc = ToDC(hdc);
  if (!size || (!text && bytes > 0) || bytes < 0) return FALSE;
  // Without a memory DC the screen measures with the default font.
  Font* font = dc ? SelectedFont(dc) : static_cast<Font*>(GetStockObject(SYSTEM_FONT));
  size->cx = Extent(*font->face, DecodeShiftJis(text, bytes));
  size->cy = font->face->CellHeight();
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int bytes) {
  DeviceContext* dc = ToDC(hdc);
  if (!dc || (!text && bytes > 0) || bytes < 0) return FALSE;
  // A device context without a bitmap counts as drawn, not as a failure.
  if (!dc->bitmap) return TRUE;
  FontFace& face = *SelectedFont(dc)->face;
  const std::u32string codes = DecodeShiftJis(text, bytes);
  // The background goes first because glyphs blend with what the bitmap holds. FillSpan needs a
  // span inside the bitmap, hence the clipping: x = -5 and width 20 fill columns 0 to 14.
  if (dc->bkMode == OPAQUE) {
    const int width = Extent(face, codes);
    const int left = std::max(x, 0), right = std::min<int>(x + width, dc->bitmap->width);
    const int bottom = std::min<int>(y + face.CellHeight(), dc->bitmap->height);
    for (int row = std::max(y, 0); row < bottom && left < right; ++row)
      dc->bitmap->FillSpan(left, row, right - left, dc->bkColor);
  }
  // The pen starts at the unclipped x, so characters off the left edge still push the later ones
  // to their places.
  int penX = x;
  for (char32_t c : codes) {
    DrawGlyph(dc->bitmap, face.Render(c), penX, y + face.Ascent(), dc->textColor);
    penX += face.Advance(c);
  }
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = ToDC(hdc);
  if (!dc) return CLR_INVALID;
  // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, so a returned old
  // colour cannot look like a failure.
  return std::exchange(dc->textColor, color & 0xFFFFFF);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = ToDC(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bkColor, color & 0xFFFFFF);
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = ToDC(hdc);
  // 0 can signal failure because neither mode has that value.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}

BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT) {
  switch (action) {
    case SPI_GETFONTSMOOTHING:
      if (!value) return FALSE;
      *static_cast<BOOL*>(value) = g_FontSmoothing ? TRUE : FALSE;
      return TRUE;
    case SPI_SETFONTSMOOTHING:
      // The new value comes in `param`; `value` is not read and may be null.
      g_FontSmoothing = param != 0;
      return TRUE;
    default:
      return FALSE;
  }
}
