// The system list box: lines of text, scrolled so the last ones show, the selected one marked.
// Without a display it only keeps its lines: the one list box, the debug window, shows the log,
// which reaches standard error by itself.
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/Display.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vost::user {
namespace {

// Serves both as the font's height and as the distance between rows, so changing it alters how
// many lines fit.
constexpr int kFontHeight = 14;
constexpr int kMargin = 2;
constexpr COLORREF kTextColor = RGB(0, 0, 0);
constexpr COLORREF kSelectedColor = RGB(0, 0, 200);

// Draws the lines that fit, the newest at the bottom, into a picture shown in the window.
void Draw(const WindowPtr& record) {
  RECT client;
  GetClientRect(record->handle, &client);
  // A client rectangle starts at 0,0, so right and bottom are the size. An empty area returns
  // before any GDI object is made.
  int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  std::vector<std::string> lines;
  int selection = -1;
  // Lines and selection are copied together, so they match each other and the slow drawing runs
  // outside the table access.
  WindowTable::Get().With(record, [&](const WindowRecord& r) {
    lines = r.lines;
    selection = r.selection;
  });
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the picture top-down, so bits points at the top row. At 32 bits a row
  // is exactly width * 4 bytes, the pitch passed on below.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  if (bitmap && dc && font) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    // A height of 100 gives (100 - 2) / 14 = 7 rows, so ten lines start at index 3. At least one
    // row is drawn even when the window is lower than a line.
    int visible = std::max(1, (height - kMargin) / kFontHeight);
    int first = std::max(0, static_cast<int>(lines.size()) - visible);
    for (int i = first; i < static_cast<int>(lines.size()); ++i) {
      // Here i counts from the start of the whole list, as the selection does; the row on screen
      // is i - first.
      SetTextColor(dc, i == selection ? kSelectedColor : kTextColor);
      TextOutA(dc, kMargin, kMargin + (i - first) * kFontHeight, lines[i].c_str(), static_cast<int>(lines[i].size()));
    }
    // GDI may batch its drawing, so it is flushed before the pixels are read directly through
    // bits.
    GdiFlush();
    VostPresentToWindow(record->handle, bits, width, height, width * 4, FALSE);
    // The old objects go back first, because a bitmap or font should not be deleted while a DC has
    // it selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
  }
  if (font) DeleteObject(font);
  if (dc) DeleteDC(dc);
  if (bitmap) DeleteObject(bitmap);
}

// Null text becomes an empty line. The returned index is that of the new last line: the first line
// added gives 0.
LRESULT AddLine(const WindowPtr& record, LPCSTR text) {
  std::string line = text ? text : "";
  LRESULT index = 0;
  WindowTable::Get().With(record, [&](WindowRecord& r) {
    r.lines.push_back(line);
    index = static_cast<LRESULT>(r.lines.size() - 1);
  });
  RequestPaint(record, false);
  return index;
}

LRESULT ListMessageLocked(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& lines = record.lines;
  // wParam is unsigned, so an index of -1 turns into a huge number and counts as out of range.
  // LB_SETCURSEL with -1 thus clears the selection and returns LB_ERR.
  bool inRange = wParam < lines.size();
  switch (message) {
    case LB_GETCOUNT: return static_cast<LRESULT>(lines.size());
    case LB_RESETCONTENT: lines.clear(); record.selection = -1; return 0;
    case LB_SETCURSEL:
      record.selection = inRange ? static_cast<int>(wParam) : -1;
      return inRange ? static_cast<LRESULT>(wParam) : LB_ERR;
    // With nothing selected this is -1, the same value as LB_ERR.
    case LB_GETCURSEL: return record.selection;
    case LB_GETTEXTLEN: return inRange ? static_cast<LRESULT>(lines[wParam].size()) : LB_ERR;
    case LB_GETTEXT:
      if (!inRange || !lParam) return LB_ERR;
      // The terminator is copied too, so the caller's buffer needs one byte more than
      // LB_GETTEXTLEN reports.
      std::memcpy(reinterpret_cast<char*>(lParam), lines[wParam].c_str(), lines[wParam].size() + 1);
      return static_cast<LRESULT>(lines[wParam].size());
    default: return LB_ERR;
  }
}

LRESULT ListMessage(const WindowPtr& record, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = LB_ERR;
  WindowTable::Get().With(record, [&](WindowRecord& r) { result = ListMessageLocked(r, message, wParam, lParam); });
  return result;
}

}  // namespace

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return LB_ERR;
  switch (message) {
    case LB_ADDSTRING: return AddLine(record, reinterpret_cast<LPCSTR>(lParam));
    case LB_GETCOUNT: case LB_RESETCONTENT: case LB_SETCURSEL: case LB_GETCURSEL: case LB_GETTEXTLEN: case LB_GETTEXT:
      return ListMessage(record, message, wParam, lParam);
    case WM_PAINT:
      // The default handling clears the pending flags and erases the background first. Drawing
      // before it would let the erase cover the lines, and a paint requested while drawing would
      // be forgotten.
      DefWindowProcA(window, message, wParam, lParam);
      if (!Display::Get().IsHeadless()) Draw(record);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace vost::user
