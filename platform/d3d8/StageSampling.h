// Where a texture stage samples inside one triangle, and the sample a pixel takes there: shared by
// the reference path and the fast paths, below both.
#pragma once

#include <cstdint>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

struct StageSampling {
  int set = -1;  // texture coordinate set, -1 when the draw has none for the stage
  TexelPlane u, v;
};
StageSampling PrepareStageSampling(const DrawState& state, const TriangleSetup& setup, int stage);
uint32_t SampleStage(const StageState& stage, const StageSampling& sampling, const TriangleSetup& setup, int px,
                     int py, double ox, double oy, double inverseW);

// The diffuse colour of interpolated attributes (blue, green, red, alpha), each snapped to a byte.
uint32_t DiffuseFromAttributes(const double* attributes);

}  // namespace vost::d3d8
