// The input the frame's scenes and scripts read alike: the game keys they ask the key bindings
// for, and the cursor they hand the buttons when there is no mouse or the cursor must miss them.
#pragma once

namespace VostGameSDK4th::GameFrameWithScript {

inline constexpr int kGameKeyOk = 0, kGameKeyNo = 1;
inline constexpr int kOffScreen = -9999;

}  // namespace VostGameSDK4th::GameFrameWithScript
