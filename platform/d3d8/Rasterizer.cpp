#include "platform/d3d8/Rasterizer.h"

#include <algorithm>
#include <cstdint>
#include <emmintrin.h>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/FastPaths.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/StageSampling.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TextureStages.h"

namespace vost::d3d8 {
namespace {

// The columns of row py to visit: those the triangle covers when taken from its edges (`fast`),
// else the whole area, each pixel tested on its own.
void RowColumns(const TriangleSetup& setup, const PixelRect& area, int py, bool fast, int* left, int* right) {
  *left = area.left;
  *right = area.right;
  if (!fast) return;
  setup.RowSpan(py, left, right);
  *left = std::max(*left, area.left);
  *right = std::min(*right, area.right);
}

// Pixel shaders run over batches of the covered pixels of a row.
void DrawShadedTriangle(const DrawState& state, const TriangleSetup& setup, const PixelRect& area, RasterPath path) {
  // The fast path takes each row's covered pixels from the edges at once and blends runs where
  // every pixel lives as one span.
  const bool fast = path == RasterPath::kFastWhereAble;
  const ShaderProgram& program = *state.pixelShader;
  const SpanKernels& kernels = SpanKernelsFor(state.useAvx2);
  // The fast path interpolates only the diffuse colour and the coordinate sets the program reads;
  // none of those when its texture loads compute their coordinates from the planes, or the fused
  // loops compute every coordinate it reads.
  const bool placed = fast && (program.CoordinatesOnlySampled() || program.Fused());
  const int diffuseCount = (program.ReadInputRegisters() & 1u) ? 4 : 0;
  const int attributeCount =
      std::min(setup.attributeCount, placed ? diffuseCount : 4 + 4 * program.TexCoordSetsRead());
  FusedTriangle fused;
  const bool fusedReady =
      placed && PrepareFusedTriangle(program, state, setup, area.left, area.top, area.right, area.bottom, &fused);
  double attributes[kPixelShaderSpan][kAttributeCount] = {};  // what is not interpolated reads as 0
  int columns[kPixelShaderSpan];
  uint32_t colors[kPixelShaderSpan];
  bool alive[kPixelShaderSpan];
  for (int py = area.top; py < area.bottom; ++py) {
    uint32_t* row = state.target.Row(py);
    int count = 0;
    auto runBatch = [&] {
      if (fast) {
        const PixelSpanPlace place{&setup, columns[0], py, fusedReady ? &fused : nullptr};
        RunPixelShaderSpanFast(program, state, attributes, count, colors, alive, placed ? &place : nullptr);
      } else {
        RunPixelShaderSpan(program, state, attributes, count, colors, alive);
      }
      if (fast && !state.alphaTest && std::all_of(alive, alive + count, [](bool a) { return a; })) {
        BlendSpan(state, colors, row + columns[0], count);  // the columns follow each other here
        count = 0;
        return;
      }
      for (int i = 0; i < count; ++i)
        if (alive[i] && PassesAlphaTest(state, colors[i] >> 24))
          row[columns[i]] = BlendPixel(state, colors[i], row[columns[i]]);
      count = 0;
    };
    int left, right;
    RowColumns(setup, area, py, fast, &left, &right);
    // Without an alpha test a fused span blends whole: it needs only where it starts.
    if (fusedReady && attributeCount == 0 && !state.alphaTest) {
      for (int first = left; first < right; first += kPixelShaderSpan) {
        columns[0] = first;
        count = std::min(kPixelShaderSpan, right - first);
        runBatch();
      }
      continue;
    }
    for (int px = left; px < right; ++px) {
      if (!fast && !setup.Covers(px, py)) continue;
      if (!fast) {
        setup.Interpolate(px, py, attributes[count]);
      } else if (attributeCount > 0) {
        const double ox = px - setup.x0, oy = py - setup.y0;
        kernels.interpolate(setup.base, setup.dx, setup.dy, attributeCount, ox, oy, setup.InverseW(ox, oy),
                            attributes[count]);
      }
      columns[count++] = px;
      if (count == kPixelShaderSpan) runBatch();
    }
    if (count) runBatch();
  }
}

// The fixed stages pixel by pixel. The fast path (draws the span loops leave, such as two
// textures) takes each row's covered pixels from the edges at once and interpolates only the
// diffuse colour: the stages sample through their texel planes or the setup's attributes.
void DrawTriangleStages(const DrawState& state, int enabledStages, const TriangleSetup& setup, const PixelRect& area,
                        RasterPath path) {
  const bool fast = path == RasterPath::kFastWhereAble;
  StageSampling sampling[kMaxStages];
  for (int i = 0; i < enabledStages; ++i)
    if (StageReadsTexture(state.stages[i])) sampling[i] = PrepareStageSampling(state, setup, i);
  double attributes[kAttributeCount];
  for (int py = area.top; py < area.bottom; ++py) {
    uint32_t* row = state.target.Row(py);
    int left, right;
    RowColumns(setup, area, py, fast, &left, &right);
    for (int px = left; px < right; ++px) {
      if (!fast && !setup.Covers(px, py)) continue;
      const double ox = px - setup.x0, oy = py - setup.y0;
      const double inverseW = setup.InverseW(ox, oy);
      if (fast) {
        for (int k = 0; k < 4; ++k) attributes[k] = setup.Attribute(k, ox, oy, inverseW);
      } else {
        setup.Interpolate(px, py, attributes);
      }
      StageTexels texels;
      for (int i = 0; i < enabledStages; ++i)
        texels.texel[i] = StageReadsTexture(state.stages[i])
                              ? SampleStage(state.stages[i], sampling[i], setup, px, py, ox, oy, inverseW)
                              : 0xFFFFFFFFu;
      const uint32_t color = CombineStages(state, enabledStages, DiffuseFromAttributes(attributes), texels);
      if (PassesAlphaTest(state, color >> 24)) row[px] = BlendPixel(state, color, row[px]);
    }
  }
}

}  // namespace

void ExecuteDraw(const DrawState& state, std::span<const ScreenVertex> v, const PixelRect& band, RasterPath path) {
  const PixelRect clip = Intersect(state.scissor, band);
  if (clip.Empty()) return;
  const int enabledStages = EnabledStageCount(state);
  for (size_t i = 0; i + 3 <= v.size(); i += 3) {
    if (path == RasterPath::kFastWhereAble && i + 6 <= v.size() && DrawQuadFast(state, &v[i], clip)) {
      i += 3;
      continue;
    }
    TriangleSetup setup;
    if (!SetUpTriangle(v[i], v[i + 1], v[i + 2], state.cullMode, state.texCoordSets, &setup)) continue;
    const PixelRect area = Intersect(setup.bounds, clip);
    if (area.Empty()) continue;
    if (state.pixelShader) {
      DrawShadedTriangle(state, setup, area, path);
      continue;
    }
    if (path == RasterPath::kFastWhereAble && DrawTriangleFast(state, setup, area)) continue;
    DrawTriangleStages(state, enabledStages, setup, area, path);
  }
}

void FillRect(const TargetView& target, const PixelRect& rect, uint32_t color) {
  // Rectangles larger than the caches are written around them: no row is read first, which
  // halves the memory traffic of a full-screen clear.
  constexpr int64_t kStreamedPixels = 1 << 18;
  if (int64_t(rect.right - rect.left) * (rect.bottom - rect.top) < kStreamedPixels) {
    for (int y = rect.top; y < rect.bottom; ++y) std::fill(target.Row(y) + rect.left, target.Row(y) + rect.right, color);
    return;
  }
  const __m128i colors = _mm_set1_epi32(int(color));
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* p = target.Row(y) + rect.left;
    uint32_t* const end = target.Row(y) + rect.right;
    for (; p < end && (reinterpret_cast<uintptr_t>(p) & 15) != 0; ++p) *p = color;
    for (; end - p >= 4; p += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(p), colors);
    for (; p < end; ++p) *p = color;
  }
  _mm_sfence();  // the streamed stores are seen before whatever reads the target next
}

}  // namespace vost::d3d8
