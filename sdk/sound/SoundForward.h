// The sound chain forwards most operations one level down and answers "nothing" when there
// is nothing below.
#pragma once

#include "sdk/sound/Sound.h"

#include <utility>

namespace VostGameSDK4th::Base::Sound {

template <typename Target, typename Result, typename... Params, typename... Args>
Result ForwardSound(Target* target, Result (ISound::*operation)(Params...), Result none, Args&&... args) {
  return target ? (target->*operation)(std::forward<Args>(args)...) : none;
}

}  // namespace VostGameSDK4th::Base::Sound
