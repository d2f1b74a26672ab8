/*
 * Switches the desktop mode through the Windows API and remembers that it may have to be put back.
 * ChangeDisplay sets the flag, Reset clears it once the desktop mode is restored, and the
 * destructor restores it if the flag is still set. A bit depth of 0 stands for the desktop mode
 * throughout.
 */
#include "sdk/base/window/ChangeDisplay.h"

#include "sdk/base/debug/DebugLog.h"

#include <cstring>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

constexpr DWORD kWaitBeforeChange = 100;
constexpr DWORD kWaitAfterChange = 200;
constexpr DWORD kModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

DEVMODEA ModeRecord(int width, int height, int bitDepth, DWORD fields) {
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof(mode));
  // Windows reads only the members named in dmFields, and dmSize must be set before the call.
  mode.dmSize = sizeof(mode);
  mode.dmFields = fields;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = static_cast<DWORD>(bitDepth);
  return mode;
}

int DesktopRefreshRate() {
  HDC screen = GetDC(nullptr);
  int rate = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(nullptr, screen);
  return rate;
}

bool SwitchTo(DEVMODEA mode) {
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
  Sleep(kWaitAfterChange);
  return true;
}

}  // namespace

bool CChangeDisplayWin32API::ChangeDisplay(int width, int height, int bitDepth) {
  if (bitDepth == 0) return Reset();
  Sleep(kWaitBeforeChange);
  // Set before the attempt, so that Reset and the destructor also act after a failed switch.
  m_IsChanged = true;
  // The top bit of GetVersion is clear on the NT family.
  bool isNT = GetVersion() < 0x80000000u;
  if (isNT) {
    DEVMODEA mode = ModeRecord(width, height, bitDepth, kModeFields | DM_DISPLAYFREQUENCY);
    mode.dmDisplayFrequency = static_cast<DWORD>(DesktopRefreshRate());
    // If the mode is refused at the desktop's refresh rate, it is tried again below with the rate
    // left to the system.
    if (SwitchTo(mode)) return true;
  }
  return SwitchTo(ModeRecord(width, height, bitDepth, kModeFields));
}

bool CChangeDisplayWin32API::IsSupported(int width, int height, int bitDepth) {
  if (bitDepth == 0) return true;
  // A depth of 15 is tested as 16; ChangeDisplay itself does not convert it.
  if (bitDepth == 15) bitDepth = 16;
  DEVMODEA mode = ModeRecord(width, height, bitDepth, kModeFields);
  return ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Reset() {
  if (!m_IsChanged) return true;
  if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return false;
  m_IsChanged = false;
  return true;
}

CChangeDisplayWin32API::~CChangeDisplayWin32API() {
  if (m_IsChanged && ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL)
    DebugLog("CChangeDisplayWin32API::_Finalize() 後処理に失敗した");
}

}  // namespace VostGameSDK4th::Base::AppFrame
