#include "platform/win32/user/GuiResources.h"

#include "platform/win32/gdi/GdiObject.h"
#include "platform/win32/kernel/ProcessApi.h"
#include "platform/win32/user/WindowTable.h"

DWORD GetGuiResources(HANDLE process, DWORD flags) {
  if (process != GetCurrentProcess()) return 0;
  switch (flags) {
    case GR_GDIOBJECTS:
      return DWORD(vost::gdi::LiveObjectCount());
    case GR_USEROBJECTS:
      // Menus are not objects of their own here (no menu resources exist): windows only.
      return DWORD(vost::user::WindowTable::Get().Select([](const vost::user::WindowRecord&) { return true; }).size());
    default:
      return 0;
  }
}
