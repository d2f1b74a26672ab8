#include "platform/win32/user/DisplayDevices.h"

#include "platform/win32/user/Display.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace vost::user {
namespace {

struct DisplayNames {
  std::string system;       // what the system calls the display
  std::string description;  // what SDL calls it
};

// The window system's connection the driver uses, as its environment names it: "" for a driver
// without one.
std::string Connection(const std::string& driver) {
  const char* connection = nullptr;
  if (driver == "x11") connection = std::getenv("DISPLAY");
  if (driver == "wayland") connection = std::getenv("WAYLAND_DISPLAY");
  if (driver == "wayland" && (!connection || !*connection)) connection = "wayland-0";
  return connection ? connection : "";
}

DisplayNames Names() {
  DisplayNames names;
  Display& display = Display::Get();
  display.Run([&] {
    const char* driverName = SDL_GetCurrentVideoDriver();
    const std::string driver = driverName ? driverName : "";
    const std::string connection = Connection(driver);
    names.system = connection.empty() ? driver : driver + " " + connection;
    // Without a real display the driver's name says more than the dummy display's number.
    const char* text = display.IsHeadless() ? nullptr : SDL_GetDisplayName(0);
    names.description = text && *text ? text : driver;
  });
  return names;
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
  const DisplayNames names = Names();
  CopyText(displayDevice->DeviceName, sizeof displayDevice->DeviceName, names.system);
  CopyText(displayDevice->DeviceString, sizeof displayDevice->DeviceString, names.description);
  displayDevice->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  return TRUE;
}
