// Velmora: the game.
//   Velmora              plays until the window is closed (the game asks first)
//   Velmora --frames N   ends after N frames, as a forced close does
#include "game/app/MyAppBase.h"
#include "game/main/AllocatorSettings.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/timer/TimerInitializer.h"

#include <cstdlib>

using namespace VostGameSDK4th::Base;

int main() {
  Auxiliary::CStartUpTimes::GetInstance()->Mark("main()");
  Velmora::ApplyAllocatorSettings();
  auto* initializer = new AppFrame::CAppInitializer(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  int frameLimit = 0;
  if (AppFrame::CAppInitializer::GetArgument(1) == "--frames")
    frameLimit = std::atoi(AppFrame::CAppInitializer::GetArgument(2).c_str());
  Timer::CTimerInitializer::GetInstance();
  const int exitCode = Velmora::GameMain(nullptr, frameLimit);
  delete initializer;
  return exitCode;
}
