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

}  // namespace VostGameSDK4th::Base::Math
