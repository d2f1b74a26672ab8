// The curves of sprite-info tracks by their easing word.
#pragma once

#include "sdk/base/math/Counter.h"

#include <memory>
#include <string>

namespace VostGameSDK4th::GameLibrary {

// The symmetric cubic ease-in-out: start + trunc((end - start) x (3t^2 - 2t^3)), t = n / steps.
class CBezierCounter : public Base::Math::CCounterBase {
 public:
  void Set(int start, int end, int steps) override;

 protected:
  int Calculate(int position) override;
};

// "quadratic", "bezier", or the linear counter for any other word; owned by the caller.
std::unique_ptr<Base::Math::ICounter> MakeSpriteInfoCounter(const std::string& easing);

}  // namespace VostGameSDK4th::GameLibrary
