// The display adapters as Windows lists them: one, the display SDL drives, named as the system
// names it.
#pragma once

#include "platform/win32/WinTypes.h"

struct DISPLAY_DEVICEA {
  DWORD cb;
  CHAR DeviceName[32];
  CHAR DeviceString[128];
  DWORD StateFlags;
  CHAR DeviceID[128];
  CHAR DeviceKey[128];
};
typedef DISPLAY_DEVICEA* PDISPLAY_DEVICEA;

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001u
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004u

// Index 0 of the adapters (`device` null) is named by the video driver and the window system's
// connection it uses ("x11 :0", "wayland wayland-0"; the driver alone without one: "dummy"
// headless), described by the name SDL gives the display (the driver's name without a real
// display); any other index, or a device name, fails.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA displayDevice, DWORD flags);
