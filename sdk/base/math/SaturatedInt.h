// Values worked out from numbers in files and save records, kept inside int: a place far off the
// screen stays far off instead of wrapping around to the other side.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace VostGameSDK4th::Base::Math {

constexpr int SaturatedInt(int64_t value) {
  return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A NaN, which no int stands for, reads as 0.
inline int SaturatedInt(double value) {
  if (value != value) return 0;
  return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// A place or size read from a file (a layout, the settings, a script) times the screen's scale,
// plus an offset, truncated as a plain conversion truncates: kept within kFarPlace of 0, so that a
// modder's number far off every screen stays far off, and the sums the drawing makes of a few
// such numbers and picture sizes stay inside int. A NaN scale reads as 0.
constexpr float kFarPlace = 16777216.0f;  // 2^24: every int up to it is exact as a float
inline int ScaledPlace(int value, float scale, float offset = 0.0f) {
  const float scaled = float(value) * scale + offset;
  if (scaled != scaled) return 0;
  return int(std::clamp(scaled, -kFarPlace, kFarPlace));
}

}  // namespace VostGameSDK4th::Base::Math
