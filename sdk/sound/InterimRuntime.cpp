/*
 * Keeps one process-wide interval timer pointer, null until set and not owned here, and reports no
 * application window.
 */
#include "sdk/sound/InterimRuntime.h"

namespace VostGameSDK4th::Base::Sound::Interim {

HWND GetAppWindow() { return nullptr; }

namespace {
Timer::IIntervalTimer* appIntervalTimer = nullptr;
}

Timer::IIntervalTimer* GetAppIntervalTimer() { return appIntervalTimer; }
void SetAppIntervalTimer(Timer::IIntervalTimer* timer) { appIntervalTimer = timer; }

}  // namespace VostGameSDK4th::Base::Sound::Interim
