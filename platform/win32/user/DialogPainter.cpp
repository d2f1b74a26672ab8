// Draws a dialog and its controls into a picture with the GDI layer's text and bitmaps.
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <algorithm>

namespace vost::user {
namespace {

// Renders a dialog off screen into the caller's array of 32-bit pixels. PaintDialog makes a bitmap
// whose memory it can write directly, copies the controls' state through Views and hands each
// visible one to DrawControl, which picks a routine by class and style. Boxes and bars are written
// straight into the pixel memory, while text and pictures go through the device context. Both must
// reach the same bitmap, so it stays selected until drawing ends.
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonBorder = 0xADADAD;
constexpr uint32_t kDefaultBorder = 0x0078D7;
constexpr uint32_t kBarBorder = 0xBCBCBC;
constexpr uint32_t kBarTrack = 0xE6E6E6;
constexpr uint32_t kBarFill = 0x06B025;
// COLORREF keeps red in its lowest byte, while the pixel values above keep blue there, so the two
// kinds are not interchangeable.
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDisabledText = RGB(160, 160, 160);

struct Canvas {
  HDC dc;
  uint32_t* bits;
  int width;
  int height;

  // The right end is held at 0 or more, so a rectangle from -20 to -5 gives an empty run instead
  // of touching the row before.
  void Fill(const RECT& r, uint32_t color) const {
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height); ++y)
      std::fill(bits + static_cast<size_t>(y) * width + std::max<LONG>(r.left, 0),
                bits + static_cast<size_t>(y) * width + std::max<LONG>(std::min<LONG>(r.right, width), 0), color);
  }
  void Frame(const RECT& r, uint32_t border, uint32_t inside) const {
    Fill(r, border);
    Fill(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, inside);
  }
};

struct ControlView {
  std::string className;
  std::string text;
  DWORD style;
  RECT rect;  // dialog client coordinates
  int rangeLow, rangeHigh, position;
  HANDLE image;
};

void DrawText(const Canvas& canvas, const ControlView& control, bool centred) {
  SIZE extent{0, 0};
  GetTextExtentPoint32A(canvas.dc, control.text.c_str(), static_cast<int>(control.text.size()), &extent);
  const LONG width = control.rect.right - control.rect.left, height = control.rect.bottom - control.rect.top;
  const DWORD align = control.style & SS_TYPEMASK;
  LONG x = control.rect.left, y = control.rect.top;
  // A button's low style bits hold its type, not an alignment, so centred overrides them. Text 31
  // wide in a control 75 wide moves right by 22.
  if (centred || align == SS_CENTER) x += (width - extent.cx) / 2;
  if (!centred && align == SS_RIGHT) x += width - extent.cx;
  if (centred) y += (height - extent.cy) / 2;
  SetTextColor(canvas.dc, (control.style & WS_DISABLED) ? kDisabledText : kText);
  TextOutA(canvas.dc, x, y, control.text.c_str(), static_cast<int>(control.text.size()));
}

// A picture control shows its bitmap at the bitmap's own size.
void DrawPicture(const Canvas& canvas, const ControlView& control) {
  BITMAP info{};
  if (!control.image || !GetObjectA(control.image, sizeof info, &info)) return;
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(source, control.image);
  BitBlt(canvas.dc, control.rect.left, control.rect.top, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  // The control's bitmap is only borrowed: it is deselected before the temporary context goes, and
  // not deleted.
  SelectObject(source, previous);
  DeleteDC(source);
}

void DrawProgress(const Canvas& canvas, const ControlView& control) {
  canvas.Frame(control.rect, kBarBorder, kBarTrack);
  const int span = control.rangeHigh - control.rangeLow;
  // An empty range leaves the bare track and keeps zero out of the division below.
  if (span <= 0) return;
  const LONG inner = control.rect.right - control.rect.left - 2;
  // The product is formed in 64 bits, as it may exceed an int. Range 0 to 200, position 50 and
  // inner width 100 fill 25 pixels.
  const LONG filled = static_cast<LONG>(static_cast<long long>(control.position - control.rangeLow) * inner / span);
  canvas.Fill(RECT{control.rect.left + 1, control.rect.top + 1, control.rect.left + 1 + filled, control.rect.bottom - 1},
              kBarFill);
}

void DrawButton(const Canvas& canvas, const ControlView& control) {
  const bool isDefault = (control.style & 0xF) == BS_DEFPUSHBUTTON;
  canvas.Frame(control.rect, isDefault ? kDefaultBorder : kButtonBorder, kButtonFace);
  DrawText(canvas, control, true);
}

void DrawControl(const Canvas& canvas, const ControlView& control) {
  if (control.className == PROGRESS_CLASSA) return DrawProgress(canvas, control);
  if (control.className == "BUTTON") return DrawButton(canvas, control);
  // Tested after the classes, because buttons give the same low bits another meaning.
  if ((control.style & SS_TYPEMASK) == SS_BITMAP) return DrawPicture(canvas, control);
  DrawText(canvas, control, false);
}

// Copies what drawing needs, so no window record is used once the callbacks return.
std::vector<ControlView> Views(HWND dialog) {
  RECT client{};
  WindowTable::Get().With(dialog, [&](const WindowRecord& r) { client = WindowTable::ClientRectOf(r); });
  std::vector<ControlView> views;
  for (const WindowPtr& control : ControlsOf(dialog))
    WindowTable::Get().With(control, [&](const WindowRecord& r) {
      const RECT at{r.rect.left - client.left, r.rect.top - client.top, r.rect.right - client.left,
                    r.rect.bottom - client.top};
      views.push_back(ControlView{r.className, r.title, static_cast<DWORD>(r.style | (r.visible ? WS_VISIBLE : 0)), at, r.rangeLow, r.rangeHigh, r.position, r.image});
    });
  return views;
}

}  // namespace

// On failure it returns false and leaves the three outputs untouched.
bool PaintDialog(HWND dialog, std::vector<uint32_t>& pixels, int& width, int& height) {
  HFONT font = DialogFontOf(dialog);
  RECT client{};
  if (!font || !GetClientRect(dialog, &client) || client.right <= 0 || client.bottom <= 0) return false;
  BITMAPINFO info{};
  // The negative height puts the top row first, as Canvas::Fill expects. Rows of 32-bit pixels
  // have no padding, so the width is also the stride.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!target) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previousBitmap = SelectObject(dc, target);
  HGDIOBJ previousFont = SelectObject(dc, font);
  // Otherwise each text would paint a background box over the face colour.
  SetBkMode(dc, TRANSPARENT);
  const Canvas canvas{dc, static_cast<uint32_t*>(bits), client.right, client.bottom};
  canvas.Fill(client, kFace);
  for (const ControlView& control : Views(dialog))
    if (control.style & WS_VISIBLE) DrawControl(canvas, control);
  width = client.right;
  height = client.bottom;
  // Copied before DeleteObject frees the memory behind bits.
  pixels.assign(canvas.bits, canvas.bits + static_cast<size_t>(width) * height);
  SelectObject(dc, previousFont);
  SelectObject(dc, previousBitmap);
  DeleteDC(dc);
  DeleteObject(target);
  return true;
}

}  // namespace vost::user
