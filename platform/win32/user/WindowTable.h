// The windows and window classes of the process. Records are shared between the owning
// threads and the display thread: a record's changing fields are reached only through
// WindowTable::With, which holds the table's lock; window procedures are always called without
// it. The handle and the owner thread never change once the record is added. What only the
// display thread touches (the SDL window, renderer and texture) lives in Display.
#pragma once

#include "platform/win32/user/User.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vost::user {

struct WindowClass {
  std::string name;
  WNDPROC procedure = nullptr;
  UINT style = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  bool hasMenuName = false;
  bool system = false;
};

struct WindowRecord {
  HWND handle = nullptr;
  DWORD ownerThread = 0;
  std::string className;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // outer rectangle in screen coordinates
  HWND parent = nullptr;  // parent of a child window, owner of a top-level one
  HMENU menu = nullptr;
  std::string title;  // Shift-JIS
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool topmost = false;
  bool paintPending = false;
  bool erasePending = false;
  bool destroying = false;
  HIMC imeContext = nullptr;
  std::vector<std::string> lines;  // list-box contents
  int selection = -1;
  int rangeLow = 0;  // progress bar
  int rangeHigh = 100;
  int position = 0;
  HANDLE image = nullptr;  // picture control

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

typedef std::shared_ptr<WindowRecord> WindowPtr;

class WindowTable {
 public:
  static WindowTable& Get();

  ATOM AddClass(const WindowClass& windowClass);
  // Application classes of `instance` first, then the system's; names ignore case.
  std::optional<WindowClass> FindClass(const std::string& name, HINSTANCE instance) const;
  bool RemoveClass(const std::string& name, HINSTANCE instance);

  WindowPtr Add(std::unique_ptr<WindowRecord> record);
  // The record of a live window; its changing fields only through With.
  WindowPtr Find(HWND window) const;
  void Remove(HWND window);
  // Windows matching `test` (called under the lock), in creation order.
  std::vector<WindowPtr> Select(const std::function<bool(const WindowRecord&)>& test) const;

  // Runs `use` on the window's record under the table's lock; false when there is no such
  // window. `use` must not call a window procedure, send a message or wait for another thread.
  template <class Use>
  bool With(HWND window, Use&& use) const {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto it = m_Windows.find(reinterpret_cast<uintptr_t>(window));
    if (it == m_Windows.end()) return false;
    use(*it->second);
    return true;
  }
  // The same for a record already found (it may have been removed from the table since).
  template <class Use>
  void With(const WindowPtr& record, Use&& use) const {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    use(*record);
  }

  // Frame insets the style adds around the client area (left, top, right, bottom).
  static RECT FrameInsets(DWORD style, bool menu);
  static RECT ClientRectOf(const WindowRecord& record);  // screen coordinates

 private:
  WindowTable();
  // Recursive because the work done under it reaches the table again on the same thread: a
  // child window's placement reads its parent's client area inside With, and Select's tests
  // and the activation state look windows up while the lock is held.
  mutable std::recursive_mutex m_Lock;
  std::vector<WindowClass> m_Classes;
  std::map<uintptr_t, WindowPtr> m_Windows;
  uintptr_t m_NextHandle = 0x10010;
};

}  // namespace vost::user
