/*
 * Finds where a texture stage reads for a pixel of a triangle, and packs interpolated colours into
 * 32 bits. PrepareStageSampling makes the triangle's texel planes for one stage; SampleStage needs
 * that result together with the same stage and setup.
 */
#include "platform/d3d8/StageSampling.h"

#include "platform/d3d8/Sampler.h"

namespace vost::d3d8 {
namespace {

// floor(value + 0.5 + 1e-4) clamped to [0, 255]; inside that range the floor is the truncation.
uint32_t SnapColor(double value) {
  const double shifted = value + 0.5 + 1e-4;
  // The negated test sends NaN to 0 as well, so it never reaches the cast. 0.49995 shifts to
  // 1.00005 and gives 1.
  if (!(shifted >= 1.0)) return 0;
  return shifted >= 255.0 ? 255u : uint32_t(shifted);
}

}  // namespace

StageSampling PrepareStageSampling(const DrawState& state, const TriangleSetup& setup, int stage) {
  StageSampling sampling;
  const int set = int(state.stages[stage].texCoordIndex & 0xFFFF);
  const TexelView& texture = state.stages[stage].texture;
  // Returning here leaves the set at -1, for which SampleStage samples a valid texture at 0, 0.
  if (set >= state.texCoordSets || !texture.Valid()) return sampling;
  sampling.set = set;
  // Each set takes four attributes from 4 on: set 1 has u in 8 and v in 9.
  sampling.u = setup.MakeTexelPlane(4 + 4 * set, texture.width);
  sampling.v = setup.MakeTexelPlane(5 + 4 * set, texture.height);
  return sampling;
}

uint32_t SampleStage(const StageState& stage, const StageSampling& sampling, const TriangleSetup& setup, int px,
                     int py, double ox, double oy, double inverseW) {
  if (!stage.texture.Valid()) return 0xFFFFFFFFu;
  if (sampling.set < 0) return Sample(stage, 0.0, 0.0);
  // Each axis decides by itself: an exact plane is read at the whole pixel, otherwise the
  // attribute is evaluated at ox, oy.
  const int32_t tx = sampling.u.exact ? sampling.u.At(px, py)
                                      : TexelPositionOf(setup.Attribute(4 + 4 * sampling.set, ox, oy, inverseW), stage.texture.width);
  const int32_t ty = sampling.v.exact ? sampling.v.At(px, py)
                                      : TexelPositionOf(setup.Attribute(5 + 4 * sampling.set, ox, oy, inverseW), stage.texture.height);
  return SampleAt(stage, tx, ty);
}

uint32_t DiffuseFromAttributes(const double* attributes) {
  return (SnapColor(attributes[3]) << 24) | (SnapColor(attributes[2]) << 16) | (SnapColor(attributes[1]) << 8) |
         SnapColor(attributes[0]);
}

}  // namespace vost::d3d8
