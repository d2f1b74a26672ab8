#include "game/app/ChangeWindowType.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/InitializerScript.h"

namespace Velmora {

using VostGameSDK4th::Base::AppFrame::CInitializerScript;

namespace {

// The settings' own size for type 0: beyond this a window's pictures would take gigabytes.
constexpr int kMaxClientSide = 8192;

bool IsUsableClientSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxClientSide && height <= kMaxClientSide;
}

}  // namespace

void CChangeWindowType::GetInitialClientSize(int& width, int& height) {
  width = 800;
  height = 600;
  if (m_ConfigData.ConfigData[CONFIG_START_SCREEN] == 0) return;
  // The size the application shows from its start (CApp::_FitSavedWindowType): the player's,
  // where it fits the desktop.
  const auto& config = m_ConfigData.ConfigData;
  m_WindowType = FittingWindowType(SavedWindowChoice(config[CONFIG_CHOSEN_WINDOW_TYPE], config[CONFIG_WINDOW_TYPE]),
                                   GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
  if (m_WindowType == WINDOW_1280x720) {
    // Only here does type 0 take its size from the settings.
    width = CInitializerScript::GetInt("WindowWidth");
    height = CInitializerScript::GetInt("WindowHeight");
    if (!IsUsableClientSize(width, height)) {
      const int givenWidth = width, givenHeight = height;
      GetWindowTypeSize(WINDOW_1280x720, width, height);
      DebugLog("CChangeWindowType::GetInitialClientSize() cfg\\init.iniの大きさ%dx%dは使えないため%dx%dにする", givenWidth,
               givenHeight, width, height);
    }
  } else if (m_WindowType != WINDOW_800x600) {
    GetWindowTypeSize(m_WindowType, width, height);
  }
}

}  // namespace Velmora
