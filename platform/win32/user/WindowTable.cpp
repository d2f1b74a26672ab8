/*
 * Holds the process's window classes and window records behind one recursive lock, and works out
 * how much of a window its frame takes. The constructor puts the system classes in first;
 * application classes follow through AddClass and are looked up by name and instance. Add gives a
 * record its handle, which is also its map key, and Find and Select hand out shared pointers, so a
 * record outlives its removal for as long as someone holds it.
 */
#include "platform/win32/user/WindowTable.h"

#include "platform/win32/user/UserInternal.h"

#include <strings.h>

namespace vost::user {
namespace {

constexpr int kCaptionHeight = 19;
constexpr int kMenuHeight = 19;
constexpr int kSizingFrame = 4;
constexpr int kDialogFrame = 3;

// Classes given this procedure have no behaviour of their own: each message goes to the default
// handling.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Never destroyed, so threads that end while the process exits can still leave their windows.
WindowTable& WindowTable::Get() {
  static auto* table = new WindowTable;
  return *table;
}

WindowTable::WindowTable() {
  const std::pair<const char*, WNDPROC> systemClasses[] = {
      {"BUTTON", ControlProcedure},    {"COMBOBOX", ControlProcedure},  {"EDIT", ControlProcedure},
      {"MDICLIENT", ControlProcedure}, {"SCROLLBAR", ControlProcedure}, {"STATIC", StaticProcedure},
      {"LISTBOX", ListBoxProcedure},   {WC_DIALOG, DialogProcedure},    {PROGRESS_CLASSA, ProgressProcedure}};
  for (const auto& [name, procedure] : systemClasses) {
    WindowClass control;
    control.name = name;
    control.procedure = procedure;
    // The mark lets an application register its own class under a system name, and keeps
    // RemoveClass from deleting the system's.
    control.system = true;
    m_Classes.push_back(control);
  }
}

// Returns 0 when the same instance already has the name in any letter case; another instance may
// use it too.
ATOM WindowTable::AddClass(const WindowClass& windowClass) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  for (const WindowClass& known : m_Classes)
    if (!known.system && known.instance == windowClass.instance &&
        strcasecmp(known.name.c_str(), windowClass.name.c_str()) == 0)
      return 0;
  m_Classes.push_back(windowClass);
  return static_cast<ATOM>(0xC000 + m_Classes.size());
}

std::optional<WindowClass> WindowTable::FindClass(const std::string& name, HINSTANCE instance) const {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  std::optional<WindowClass> system;
  for (const WindowClass& known : m_Classes) {
    if (strcasecmp(known.name.c_str(), name.c_str()) != 0) continue;
    if (!known.system && known.instance == instance) return known;
    // Only remembered, since an application class of the same name may come later in the list and
    // has to win.
    if (known.system) system = known;
  }
  return system;
}

bool WindowTable::RemoveClass(const std::string& name, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  for (auto it = m_Classes.begin(); it != m_Classes.end(); ++it)
    if (!it->system && it->instance == instance && strcasecmp(it->name.c_str(), name.c_str()) == 0) {
      m_Classes.erase(it);
      return true;
    }
  return false;
}

WindowPtr WindowTable::Add(std::unique_ptr<WindowRecord> record) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // Raised before use, so the first handle is 0x10014. Handles only grow and are not reused on
  // removal, which makes the map's key order the creation order Select relies on.
  m_NextHandle += 4;
  record->handle = reinterpret_cast<HWND>(m_NextHandle);
  WindowPtr shared(std::move(record));
  m_Windows[m_NextHandle] = shared;
  return shared;
}

WindowPtr WindowTable::Find(HWND window) const {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  auto it = m_Windows.find(reinterpret_cast<uintptr_t>(window));
  return it == m_Windows.end() ? nullptr : it->second;
}

void WindowTable::Remove(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  m_Windows.erase(reinterpret_cast<uintptr_t>(window));
}

// The result is a snapshot: the caller can walk it without the lock, though a window in it may
// have been removed by then.
std::vector<WindowPtr> WindowTable::Select(const std::function<bool(const WindowRecord&)>& test) const {
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  std::vector<WindowPtr> found;
  for (const auto& [key, record] : m_Windows)
    if (test(*record)) found.push_back(record);
  return found;
}

// The widest frame wins when several style bits are set. A sizing frame with caption and menu
// gives 4 + 19 + 19 = 42 at the top and 4 on the other sides.
RECT WindowTable::FrameInsets(DWORD style, bool menu) {
  int border = 0;
  if (style & WS_THICKFRAME)
    border = kSizingFrame;
  else if (style & WS_DLGFRAME)
    border = kDialogFrame;
  else if (style & WS_BORDER)
    border = 1;
  int top = border;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; testing for
  // either would give plain bordered windows a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) top += kCaptionHeight;
  if (menu) top += kMenuHeight;
  return RECT{border, top, border, border};
}

RECT WindowTable::ClientRectOf(const WindowRecord& record) {
  // A child window gets no menu row even when its `menu` is set.
  bool menu = record.menu != nullptr && !record.IsChild();
  RECT insets = FrameInsets(record.style, menu);
  RECT client{record.rect.left + insets.left, record.rect.top + insets.top,
              record.rect.right - insets.right, record.rect.bottom - insets.bottom};
  // A window smaller than its frame gets an empty client area, not a negative one: from 100 to 104
  // with a border of 4, left is 104 and right is raised from 100 to 104.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

}  // namespace vost::user
