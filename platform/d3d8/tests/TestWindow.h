// Windows and display modes of the d3d8 tests that present into a window or change the display.
#pragma once

#include <cstring>

#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"

// A shown popup window of `width` x `height` at (`left`, 0) whose messages the default procedure answers.
inline HWND MakeTestWindow(const char* title, int left = 0, int width = 64, int height = 48) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "D3D8TestWindow";
  RegisterClassExA(&windowClass);  // fails harmlessly once registered
  return CreateWindowExA(0, "D3D8TestWindow", title, WS_POPUP | WS_VISIBLE, left, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

// A recorded display at 1920x1080x32 (60 Hz) that can also be set to 800x600x16 (75 Hz).
inline void UseTestDisplay() {
  const VostDisplayMode modes[] = {{1920, 1080, 32, 60}, {800, 600, 16, 75}};
  VostUseRecordedDisplay(modes, 2);
}

// A full-screen request for a mode of the recorded display.
inline DEVMODEA FullScreenMode(DWORD width, DWORD height, DWORD bits) {
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  mode.dmBitsPerPel = bits;
  return mode;
}
