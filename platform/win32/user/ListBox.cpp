// The system list box: lines of text, the newest selected. Without a display its lines go to
// standard error, so a log window still shows somewhere.
#include "platform/win32/user/Display.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/UserText.h"

#include <cstdio>
#include <cstring>

namespace vost::user {
namespace {

LRESULT AddLine(const WindowPtr& record, LPCSTR text) {
  std::string line = text ? text : "";
  LRESULT index;
  {
    std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
    record->lines.push_back(line);
    index = static_cast<LRESULT>(record->lines.size() - 1);
  }
  if (Display::Get().IsHeadless()) std::fprintf(stderr, "%s\n", Cp932ToUtf8(line).c_str());
  RequestPaint(record, false);
  return index;
}

LRESULT ListMessage(const WindowPtr& record, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> guard(WindowTable::Get().Lock());
  auto& lines = record->lines;
  bool inRange = wParam < lines.size();
  switch (message) {
    case LB_GETCOUNT: return static_cast<LRESULT>(lines.size());
    case LB_RESETCONTENT: lines.clear(); record->selection = -1; return 0;
    case LB_SETCURSEL:
      record->selection = inRange ? static_cast<int>(wParam) : -1;
      return inRange ? static_cast<LRESULT>(wParam) : LB_ERR;
    case LB_GETCURSEL: return record->selection;
    case LB_GETTEXTLEN: return inRange ? static_cast<LRESULT>(lines[wParam].size()) : LB_ERR;
    case LB_GETTEXT:
      if (!inRange || !lParam) return LB_ERR;
      std::memcpy(reinterpret_cast<char*>(lParam), lines[wParam].c_str(), lines[wParam].size() + 1);
      return static_cast<LRESULT>(lines[wParam].size());
    default: return LB_ERR;
  }
}

}  // namespace

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowPtr record = WindowTable::Get().Find(window);
  if (!record) return LB_ERR;
  switch (message) {
    case LB_ADDSTRING: return AddLine(record, reinterpret_cast<LPCSTR>(lParam));
    case LB_GETCOUNT: case LB_RESETCONTENT: case LB_SETCURSEL: case LB_GETCURSEL: case LB_GETTEXTLEN: case LB_GETTEXT:
      return ListMessage(record, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace vost::user
