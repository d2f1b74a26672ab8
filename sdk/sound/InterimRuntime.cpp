#include "sdk/sound/InterimRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace VostGameSDK4th::Base::Sound::Interim {

bool ComInitialize() { return SUCCEEDED(CoInitialize(nullptr)); }

void ComUninitialize() { CoUninitialize(); }

HWND GetAppWindow() { return nullptr; }

namespace {
IIntervalTimer* appIntervalTimer = nullptr;
}

IIntervalTimer* GetAppIntervalTimer() { return appIntervalTimer; }
void SetAppIntervalTimer(IIntervalTimer* timer) { appIntervalTimer = timer; }

void CLinearCounter::Set(int newStart, int newEnd, int newSteps) {
  start = newStart;
  end = newEnd;
  steps = newSteps == 0 ? 1 : std::abs(newSteps);
  position = 0;
  _Update();
}

void CLinearCounter::SetPosition(int newPosition) {
  position = std::clamp(std::abs(newPosition), 0, steps);
  _Update();
}

void CLinearCounter::Increment() {
  if (position < steps) ++position;
  _Update();
}

void CLinearCounter::_Update() {
  if (position == 0)
    value = start;
  else if (position == steps)
    value = end;
  else
    value = int(start + int64_t(end - start) * position / steps);
}

void CLogCounter::Set(int newStart, int newEnd, int newSteps) {
  start = newStart;
  end = newEnd;
  mirrored = newSteps < 0;
  steps = newSteps == 0 ? 1 : std::abs(newSteps);
  base = mirrored ? end : start;
  factor = (mirrored ? double(start) - end : double(end) - start) / std::log(steps + 1.0);
  position = 0;
}

void CLogCounter::SetPosition(int newPosition) { position = std::clamp(std::abs(newPosition), 0, steps); }

int CLogCounter::GetValue() const {
  if (position == 0) return start;
  if (position == steps) return end;
  const int m = mirrored ? steps - position : position;
  return int(std::trunc(std::log(m + 1.0) * factor + base));
}

}  // namespace VostGameSDK4th::Base::Sound::Interim
