#include "platform/d3d8/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/FastPaths.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderInterpreter.h"
#include "platform/d3d8/TextureStages.h"

namespace vost::d3d8 {
namespace {

uint32_t SnapColor(double value) {
  const int snapped = int(std::floor(value + 0.5 + 1e-4));
  return uint32_t(std::clamp(snapped, 0, 255));
}

bool ShadeFixedFunction(const DrawState& state, int enabledStages, const double* attributes, uint32_t* color) {
  StageTexels texels;
  for (int i = 0; i < enabledStages; ++i) {
    const StageState& stage = state.stages[i];
    texels.texel[i] = 0xFFFFFFFFu;
    if (!StageReadsTexture(stage)) continue;
    const int set = int(stage.texCoordIndex & 0xFFFF);
    const double u = set < state.texCoordSets ? attributes[4 + 4 * set] : 0.0;
    const double v = set < state.texCoordSets ? attributes[5 + 4 * set] : 0.0;
    texels.texel[i] = Sample(stage, u, v);
  }
  *color = CombineStages(state, enabledStages, DiffuseFromAttributes(attributes), texels);
  return true;
}

void DrawTriangleReference(const DrawState& state, int enabledStages, const TriangleSetup& setup,
                           const PixelRect& area) {
  double attributes[kAttributeCount];
  for (int py = area.top; py < area.bottom; ++py) {
    uint32_t* row = state.target.Row(py);
    for (int px = area.left; px < area.right; ++px) {
      if (!setup.Covers(px, py)) continue;
      setup.Interpolate(px, py, attributes);
      uint32_t color;
      if (!ShadePixel(state, enabledStages, attributes, &color)) continue;
      if (!PassesAlphaTest(state, color >> 24)) continue;
      row[px] = BlendPixel(state, color, row[px]);
    }
  }
}

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

uint32_t DiffuseFromAttributes(const double* attributes) {
  return (SnapColor(attributes[3]) << 24) | (SnapColor(attributes[2]) << 16) | (SnapColor(attributes[1]) << 8) |
         SnapColor(attributes[0]);
}

bool ShadePixel(const DrawState& state, int enabledStages, const double* attributes, uint32_t* color) {
  if (state.pixelShader) return RunPixelShader(*state.pixelShader, state, attributes, color);
  return ShadeFixedFunction(state, enabledStages, attributes, color);
}

void ExecuteDraw(const DrawCommand& command, const PixelRect& band, RasterPath path) {
  const DrawState& state = *command.state;
  const PixelRect clip = Intersect(state.scissor, band);
  if (clip.Empty()) return;
  const int enabledStages = EnabledStageCount(state);
  const std::vector<ScreenVertex>& v = command.triangles;
  for (size_t i = 0; i + 3 <= v.size(); i += 3) {
    if (path == RasterPath::kFastWhereAble && i + 6 <= v.size() && DrawQuadFast(state, &v[i], clip)) {
      i += 3;
      continue;
    }
    TriangleSetup setup;
    if (!SetUpTriangle(v[i], v[i + 1], v[i + 2], state.cullMode, state.texCoordSets, &setup)) continue;
    const PixelRect area = Intersect(setup.bounds, clip);
    if (area.Empty()) continue;
    if (path == RasterPath::kFastWhereAble && DrawTriangleFast(state, setup, area)) continue;
    DrawTriangleReference(state, enabledStages, setup, area);
  }
}

void FillRect(const TargetView& target, const PixelRect& rect, uint32_t color) {
  for (int y = rect.top; y < rect.bottom; ++y) std::fill(target.Row(y) + rect.left, target.Row(y) + rect.right, color);
}

}  // namespace vost::d3d8
