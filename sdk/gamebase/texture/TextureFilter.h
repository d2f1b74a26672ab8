// Two small draw helpers of the game layer: the stage-0 filter of the current window's device,
// and the matrix comparison that lets an identity placement take the plain rectangle draw.
#pragma once

namespace VostGameSDK4th::GameBase {

// The filters SetCurrentTextureFilter takes.
constexpr int kPointFilter = 1, kLinearFilter = 2;

// Min and mag filter of stage 0; nothing without a device.
void SetCurrentTextureFilter(int minFilter, int magFilter);
bool IsEqualMatrix(const float a[16], const float b[16]);

}  // namespace VostGameSDK4th::GameBase
