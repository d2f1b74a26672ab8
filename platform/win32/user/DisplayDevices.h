// The display adapters as Windows lists them: one, named after the display SDL drives.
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

// Index 0 of the adapters (`device` null) is "\\.\DISPLAY1", described by the name SDL gives
// the display (the video driver's name without a real display: "dummy" headless); any other
// index, or a device name, fails.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA displayDevice, DWORD flags);
