#include "platform/win32/user/DisplayDevices.h"

#include "platform/win32/user/Display.h"

#include <cstring>
#include <string>

namespace vost::user {
namespace {

std::string DisplayName() {
  std::string name;
  Display& display = Display::Get();
  display.Run([&] {
    // Without a real display the driver's name says more than the dummy display's number.
    const char* text = display.IsHeadless() ? nullptr : SDL_GetDisplayName(0);
    if (!text || !*text) text = SDL_GetCurrentVideoDriver();
    if (text) name = text;
  });
  return name;
}

void CopyText(CHAR* target, size_t size, const std::string& text) {
  std::strncpy(target, text.c_str(), size - 1);
  target[size - 1] = '\0';
}

}  // namespace
}  // namespace vost::user

BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA displayDevice, DWORD) {
  using namespace vost::user;
  if (device || index != 0 || !displayDevice || displayDevice->cb < sizeof(DISPLAY_DEVICEA)) return FALSE;
  std::memset(reinterpret_cast<char*>(displayDevice) + sizeof(DWORD), 0, sizeof(DISPLAY_DEVICEA) - sizeof(DWORD));
  CopyText(displayDevice->DeviceName, sizeof displayDevice->DeviceName, "\\\\.\\DISPLAY1");
  CopyText(displayDevice->DeviceString, sizeof displayDevice->DeviceString, DisplayName());
  displayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  return TRUE;
}
