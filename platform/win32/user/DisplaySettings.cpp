// Display modes, and the screen and window DCs that report them.
#include "platform/win32/user/Display.h"
#include "platform/win32/user/User.h"

#include <cstring>

using namespace vost::user;

namespace {

// Screen and window DCs carry no drawing state; they stand for the display.
constexpr uintptr_t kDisplayDC = 0x5CD0;

// Fields the request does not flag in dmFields come from the current mode, and the result is
// matched against the display's list, so a mode outside it is never set. Asking only for 800 and
// 600 while 1024x768 at 32 bits is current looks for 800x600 at 32 bits.
LONG ApplyMode(const DEVMODEA& request, DWORD flags) {
  Display& display = Display::Get();
  VostDisplayMode current = display.CurrentMode();
  // A refresh rate not flagged, or given as 0 or 1, becomes 0, which the search below takes as any
  // rate: the first listed mode of that size and depth wins.
  VostDisplayMode wanted{
      (request.dmFields & DM_PELSWIDTH) ? static_cast<int>(request.dmPelsWidth) : current.width,
      (request.dmFields & DM_PELSHEIGHT) ? static_cast<int>(request.dmPelsHeight) : current.height,
      (request.dmFields & DM_BITSPERPEL) ? static_cast<int>(request.dmBitsPerPel) : current.bitsPerPixel,
      (request.dmFields & DM_DISPLAYFREQUENCY) && request.dmDisplayFrequency > 1
          ? static_cast<int>(request.dmDisplayFrequency)
          : 0};
  for (const VostDisplayMode& mode : display.Modes()) {
    if (mode.width != wanted.width || mode.height != wanted.height || mode.bitsPerPixel != wanted.bitsPerPixel) continue;
    if (wanted.refreshRate != 0 && mode.refreshRate != wanted.refreshRate) continue;
    // The listed mode is set, not the wanted one, whose rate may be 0. With CDS_TEST the answer is
    // the same but nothing changes.
    if (!(flags & CDS_TEST)) display.SetMode(mode);
    return DISP_CHANGE_SUCCESSFUL;
  }
  return DISP_CHANGE_BADMODE;
}

}  // namespace

// A null mode gives up the mode set earlier; with none set it changes nothing and still succeeds.
// Each call is recorded with its result, failed and test calls too.
LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags) {
  Display& display = Display::Get();
  VostDisplayCall call{mode == nullptr, flags, 0, 0, 0, 0, 0, DISP_CHANGE_SUCCESSFUL};
  if (mode) {
    call.fields = mode->dmFields;
    call.width = static_cast<int>(mode->dmPelsWidth);
    call.height = static_cast<int>(mode->dmPelsHeight);
    call.bitsPerPixel = static_cast<int>(mode->dmBitsPerPel);
    call.refreshRate = static_cast<int>(mode->dmDisplayFrequency);
    // A structure whose stated size ends before dmDisplayFrequency fails without a search of the
    // modes.
    call.result = mode->dmSize < offsetof(DEVMODEA, dmDisplayFrequency) ? DISP_CHANGE_FAILED : ApplyMode(*mode, flags);
  } else if (display.IsModeChanged()) {
    display.SetMode(std::nullopt);
  }
  display.RecordCall(call);
  return call.result;
}

// Callers count modeNumber up from 0 until FALSE, which leaves their structure untouched.
BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, LPDEVMODEA mode) {
  if (!mode) return FALSE;
  Display& display = Display::Get();
  VostDisplayMode chosen;
  // The current mode is asked before every draw call (device loss); it needs no copy of the list.
  if (modeNumber == ENUM_CURRENT_SETTINGS) {
    chosen = display.CurrentMode();
  } else {
    const std::vector<VostDisplayMode> modes = display.Modes();
    if (modeNumber >= modes.size()) return FALSE;
    chosen = modes[modeNumber];
  }
  // This also wipes the caller's dmSize, which is not checked: the structure must have room for a
  // whole DEVMODEA.
  std::memset(mode, 0, sizeof(*mode));
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmPelsWidth = static_cast<DWORD>(chosen.width);
  mode->dmPelsHeight = static_cast<DWORD>(chosen.height);
  mode->dmBitsPerPel = static_cast<DWORD>(chosen.bitsPerPixel);
  mode->dmDisplayFrequency = static_cast<DWORD>(chosen.refreshRate);
  return TRUE;
}

// Every DC is the same constant handle, so nothing is allocated and ReleaseDC has nothing to free.
HDC GetDC(HWND window) {
  if (window && !IsWindow(window)) return nullptr;
  return reinterpret_cast<HDC>(kDisplayDC);
}

int ReleaseDC(HWND, HDC dc) { return dc == reinterpret_cast<HDC>(kDisplayDC) ? 1 : 0; }

// The DC is ignored and the mode read anew at each call, so a DC held across a mode change reports
// the new mode.
int GetDeviceCaps(HDC, int index) {
  VostDisplayMode mode = Display::Get().CurrentMode();
  switch (index) {
    case HORZRES: return mode.width;
    case VERTRES: return mode.height;
    case BITSPIXEL: return mode.bitsPerPixel;
    case PLANES: return 1;
    case VREFRESH: return mode.refreshRate;
    default: return 0;
  }
}
