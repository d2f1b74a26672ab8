// The windows and window classes of the process. Records are shared between the owning
// threads and the display thread; every field is read and written under the table's lock,
// and window procedures are always called without it.
#pragma once

#include "platform/win32/user/User.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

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
  // Display side, touched only on the display thread.
  SDL_Window* sdlWindow = nullptr;
  uint32_t sdlId = 0;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

typedef std::shared_ptr<WindowRecord> WindowPtr;

class WindowTable {
 public:
  static WindowTable& Get();
  std::recursive_mutex& Lock() { return m_Lock; }

  ATOM AddClass(const WindowClass& windowClass);
  // Application classes of `instance` first, then the system's; names ignore case.
  std::optional<WindowClass> FindClass(const std::string& name, HINSTANCE instance) const;
  bool RemoveClass(const std::string& name, HINSTANCE instance);

  WindowPtr Add(std::unique_ptr<WindowRecord> record);
  WindowPtr Find(HWND window) const;
  WindowPtr FindBySdlId(uint32_t sdlId) const;
  void Remove(HWND window);
  // Windows matching `test`, in creation order.
  std::vector<WindowPtr> Select(const std::function<bool(const WindowRecord&)>& test) const;

  // Frame insets the style adds around the client area (left, top, right, bottom).
  static RECT FrameInsets(DWORD style, bool menu);
  static RECT ClientRectOf(const WindowRecord& record);  // screen coordinates

 private:
  WindowTable();
  mutable std::recursive_mutex m_Lock;
  std::vector<WindowClass> m_Classes;
  std::map<uintptr_t, WindowPtr> m_Windows;
  uintptr_t m_NextHandle = 0x10010;
};

}  // namespace vost::user
