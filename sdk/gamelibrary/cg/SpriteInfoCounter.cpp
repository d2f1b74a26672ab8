/*
 * Supplies an S-shaped counter and turns an easing word into a new counter.
 */
#include "sdk/gamelibrary/cg/SpriteInfoCounter.h"

namespace VostGameSDK4th::GameLibrary {

void CBezierCounter::Set(int start, int end, int steps) {
  _StoreRange(start, end, steps);
  SetPosition(0);
}

int CBezierCounter::Calculate(int position) {
  const double t = double(position) / double(m_Steps);
  // From 0 to 100 in 4 steps, position 1 gives t = 0.25 and 15.625, cut to 15; subtracting as
  // doubles keeps far-apart ends from overflowing.
  return m_Start + static_cast<int>((double(m_End) - double(m_Start)) * (3.0 * t * t - 2.0 * t * t * t));
}

std::unique_ptr<Base::Math::ICounter> MakeSpriteInfoCounter(const std::string& easing) {
  if (easing == "quadratic") return std::make_unique<Base::Math::CQuadraticCounter>();
  if (easing == "bezier") return std::make_unique<CBezierCounter>();
  return std::make_unique<Base::Math::CLinearCounter>();
}

}  // namespace VostGameSDK4th::GameLibrary
