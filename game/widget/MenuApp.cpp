#include "game/widget/MenuApp.h"

#include "sdk/base/app/AppManager.h"

SIZE GetMenuClientSize() {
  RECT client{0, 0, 0, 0};
  HWND window = VostGameSDK4th::Base::AppFrame::GetCurrentAppHWnd();
  if (!window || !GetClientRect(window, &client)) return SIZE{0, 0};
  return SIZE{client.right - client.left, client.bottom - client.top};
}

float GetMenuScale() { return static_cast<float>(GetMenuClientSize().cx) / 1280.0f; }

int GetMenuConfigInt(IMenuApp* app, int index, int fallback) {
  return app ? app->GetConfigData().ConfigData[index] : fallback;
}
