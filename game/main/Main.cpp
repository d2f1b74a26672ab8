// Velmora: the game.
//   Velmora              plays until the window is closed (the game asks first)
//   Velmora --frames N   ends after N frames, as a forced close does
#include "game/app/MyAppBase.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/timer/TimerInitializer.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace VostGameSDK4th::Base;

int main() {
  Auxiliary::CStartUpTimes::GetInstance()->Mark("main()");
#if defined(__GLIBC__)
  // Pictures are large blocks that live as long as their scene: each gets pages of its own, given
  // back when the scene ends. Left to itself the allocator raises this bound after the first large
  // free, and the pictures of the scenes before the title stay resident in its pool.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  auto* initializer = new AppFrame::CAppInitializer(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  int frameLimit = 0;
  if (AppFrame::CAppInitializer::GetArgument(1) == "--frames")
    frameLimit = std::atoi(AppFrame::CAppInitializer::GetArgument(2).c_str());
  Timer::CTimerInitializer::GetInstance();
  const int exitCode = Velmora::GameMain(nullptr, frameLimit);
  delete initializer;
  return exitCode;
}
