// Any triangle without a pixel shader or several textures, span by span: the fast path of the
// rasterizer for what is not a screen-aligned quad.
#pragma once

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/d3d8/DrawScratch.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/SpanWriter.h"
#include "platform/d3d8/StageSampling.h"
#include "platform/d3d8/TextureStages.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

// General triangles row by row: exact spans from the edge functions, attributes through the
// same formulas as the reference, colours and blending a run at a time.
class TriangleDrawer {
 public:
  // Rows no longer than a vector step (a thin streak standing upright covers a pixel or two of
  // each) are gathered and drawn together as one run, a batch at a time: setting up a run of their
  // own would cost more than their pixels.
  static constexpr int kGatheredSpan = kWidestStep;
  static constexpr int kGatherBatch = 64;

  TriangleDrawer(const DrawState& state, const TriangleSetup& setup, int enabledStages, int textureStage,
                 TriangleScratch& scratch)
      : m_State(state), m_Setup(setup), m_EnabledStages(enabledStages), m_TextureStage(textureStage),
        m_Diffuse(ChooseDiffuse(setup)), m_Writer(state, enabledStages, textureStage, WriterCombiner(),
                                                  m_Diffuse.flat, m_Diffuse.kind == DiffuseKind::kAffine, true,
                                                  OpaqueTexels(state, textureStage)),
        m_Kernels(SpanKernelsFor(state.useAvx2)), m_Texels(scratch.texels),
        m_Colors(scratch.colors), m_Diffuses(scratch.diffuses), m_Gathered(scratch.gathered) {
    if (textureStage >= 0) m_Sampling = PrepareStageSampling(state, setup, textureStage);
  }

  void Draw(const PixelRect& area) {
    const bool gathers = Gathers();
    RowSpanWalker rows(m_Setup, area.top);
    for (int y = area.top; y < area.bottom; ++y) {
      int left, right;
      rows.Next(&left, &right);
      left = std::max(left, area.left);
      right = std::min(right, area.right);
      if (left >= right) continue;
      if (!gathers || right - left > kGatheredSpan) {
        DrawSpan(y, left, right - left);
        continue;
      }
      for (int px = left; px < right; ++px) m_Pixels[m_PixelCount++] = {px, y};
      if (m_PixelCount > kGatherBatch - kGatheredSpan) DrawGathered();
    }
    DrawGathered();
  }

 private:
  // How the diffuse colour varies: not at all, along planes (stepped a run at a time) or with the
  // perspective divide (each pixel on its own).
  enum class DiffuseKind { kConstant, kAffine, kPerspective };
  struct Diffuse {
    DiffuseKind kind;
    uint32_t flat;          // the whole colour when constant, else the channels flat across the triangle
    unsigned varying = 0;   // bit k: channel k (blue, green, red, alpha) changes across the triangle
  };

  static Diffuse ChooseDiffuse(const TriangleSetup& setup) {
    if (setup.perspective) return {DiffuseKind::kPerspective, 0};
    Diffuse diffuse{DiffuseKind::kConstant, DiffuseFromAttributes(setup.base)};
    // base + 0 * ox + 0 * oy is base itself for every finite ox, oy (a zero's sign aside, which no
    // colour sees); with a far-out corner the products are computed as everywhere else.
    const bool finiteOrigin = std::isfinite(setup.x0) && std::isfinite(setup.y0);
    for (int k = 0; k < 4; ++k)
      if (setup.dx[k] != 0 || setup.dy[k] != 0 || !finiteOrigin) diffuse.varying |= 1u << k;
    if (!diffuse.varying) return diffuse;
    diffuse.kind = DiffuseKind::kAffine;
    for (int k = 0; k < 4; ++k)
      if (diffuse.varying & (1u << k)) diffuse.flat &= ~(0xFFu << (8 * k));
    return diffuse;
  }

  // Every step of a span's drawing takes its pixels one by one (the vector loops lane by lane), so
  // pixels of several rows drawn as one run get what their rows' spans give them: gathered where
  // the texels come from exact planes (or there is no texture) and the diffuse needs no divide.
  bool Gathers() const {
    if (m_Diffuse.kind == DiffuseKind::kPerspective) return false;
    if (m_TextureStage < 0) return true;
    return m_Sampling.u.exact && m_Sampling.v.exact && m_State.stages[m_TextureStage].texture.Valid();
  }

  Combiner WriterCombiner() const {
    if (m_TextureStage < 0 || m_Diffuse.kind == DiffuseKind::kPerspective) return Combiner::kGeneral;
    // Any colour but white stands for a varying one: white alone lets the texture pass unchanged.
    return ChooseCombiner(m_State, m_EnabledStages, m_Diffuse.kind == DiffuseKind::kConstant ? m_Diffuse.flat : 0);
  }

  void DrawSpan(int y, int left, int count) {
    // Room for whole vector steps past the span (see SpanWriter).
    const size_t room = size_t(WholeSteps(count));
    if (m_Texels.size() < room)
      for (auto* list : {&m_Texels, &m_Colors, &m_Diffuses}) list->resize(room);
    const double oy = y - m_Setup.y0;
    const StageState* stage = m_TextureStage >= 0 ? &m_State.stages[m_TextureStage] : nullptr;
    uint32_t* destination = m_State.target.Row(y) + left;
    if (stage && m_Sampling.u.exact && m_Sampling.v.exact && stage->texture.Valid()) {
      SampleExactSpan(*stage, y, left, count, destination);
    } else {
      SampleSpan(stage, y, oy, left, count);
    }
    switch (m_Diffuse.kind) {
      case DiffuseKind::kConstant: m_Writer.Write(m_Texels.data(), m_Colors.data(), destination, count); return;
      case DiffuseKind::kAffine:
        AffineDiffuseSpan(oy, left, count);
        m_Writer.Write(m_Texels.data(), m_Diffuses.data(), m_Colors.data(), destination, count);
        return;
      case DiffuseKind::kPerspective: WriteSpan(m_State, m_Colors.data(), destination, count); return;
    }
  }

  // The gathered pixels as one run: texels, diffuse colours and the writer over copies of their
  // target pixels, which then go back.
  void DrawGathered() {
    const int count = m_PixelCount;
    if (count == 0) return;
    m_PixelCount = 0;
    const size_t room = size_t(WholeSteps(count));
    if (m_Texels.size() < room)
      for (auto* list : {&m_Texels, &m_Colors, &m_Diffuses}) list->resize(room);
    if (m_Gathered.size() < room) m_Gathered.resize(room);
    if (m_TextureStage >= 0) {
      SampleGathered(m_State.stages[m_TextureStage], count);
    } else {
      std::fill_n(m_Texels.begin(), count, 0xFFFFFFFFu);
    }
    for (int i = 0; i < count; ++i) m_Gathered[size_t(i)] = m_State.target.Row(m_Pixels[i].y)[m_Pixels[i].x];
    if (m_Diffuse.kind == DiffuseKind::kAffine) {
      AffineDiffuseGathered(count);
      m_Writer.Write(m_Texels.data(), m_Diffuses.data(), m_Colors.data(), m_Gathered.data(), count);
    } else {
      m_Writer.Write(m_Texels.data(), m_Colors.data(), m_Gathered.data(), count);
    }
    for (int i = 0; i < count; ++i) m_State.target.Row(m_Pixels[i].y)[m_Pixels[i].x] = m_Gathered[size_t(i)];
  }

  // A varying diffuse channel of two pixels at columns - x0 `ox` and rows - y0 `oy`, as
  // DiffuseFromAttributes makes it from Attribute's value: (base + dx * ox) + dy * oy (the divide
  // by w is by 1), then SnapColor's + 0.5 + 1e-4, clamp to [0, 255] (NaN to 0) and truncation.
  static __m128i SnappedChannels(const TriangleSetup& setup, int k, __m128d ox, __m128d oy) {
    const __m128d alongX = _mm_add_pd(_mm_set1_pd(setup.base[k]), _mm_mul_pd(_mm_set1_pd(setup.dx[k]), ox));
    const __m128d value = _mm_add_pd(alongX, _mm_mul_pd(_mm_set1_pd(setup.dy[k]), oy));
    const __m128d shifted = _mm_add_pd(_mm_add_pd(value, _mm_set1_pd(0.5)), _mm_set1_pd(1e-4));
    // The max gives 0 for NaN.
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(shifted, _mm_setzero_pd()), _mm_set1_pd(255.0)));
  }

  void AffineDiffuseGathered(int count) {
    std::fill_n(m_Diffuses.begin(), count, m_Diffuse.flat);
    for (int i = 0; i < count; i += 2) {
      const Pixel& a = m_Pixels[i];
      const Pixel& b = m_Pixels[std::min(i + 1, count - 1)];
      const __m128d ox = _mm_sub_pd(_mm_set_pd(double(b.x), double(a.x)), _mm_set1_pd(m_Setup.x0));
      const __m128d oy = _mm_sub_pd(_mm_set_pd(double(b.y), double(a.y)), _mm_set1_pd(m_Setup.y0));
      for (int k = 0; k < 4; ++k) {
        if (!(m_Diffuse.varying & (1u << k))) continue;
        const __m128i bytes = SnappedChannels(m_Setup, k, ox, oy);
        const int shift = 8 * k;
        m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(bytes)) << shift;
        if (i + 1 < count) m_Diffuses[size_t(i) + 1] |= uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))) << shift;
      }
    }
  }

  // The diffuse colours of a run, the varying channels two pixels at a time.
  void AffineDiffuseSpan(double oy, int left, int count) {
    std::fill_n(m_Diffuses.begin(), count, m_Diffuse.flat);
    const __m128d origin = _mm_set1_pd(m_Setup.x0), two = _mm_set1_pd(2.0), rows = _mm_set1_pd(oy);
    for (int k = 0; k < 4; ++k) {
      if (!(m_Diffuse.varying & (1u << k))) continue;
      const int shift = 8 * k;
      auto channels = [&](__m128d columns) {
        return SnappedChannels(m_Setup, k, _mm_sub_pd(columns, origin), rows);
      };
      __m128d columns = _mm_set_pd(double(left) + 1.0, double(left));
      int i = 0;
      for (; i + 2 <= count; i += 2, columns = _mm_add_pd(columns, two)) {
        const __m128i bytes = channels(columns);
        m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(bytes)) << shift;
        m_Diffuses[size_t(i) + 1] |= uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))) << shift;
      }
      if (i < count) m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(channels(_mm_set1_pd(double(left + i))))) << shift;
    }
  }

  // Exact texel planes step by whole additions: the same integers as evaluating each pixel. With
  // linear filtering, the pixels whose four texels all lie inside the texture form one run (the
  // positions move linearly along the span): the vector loop samples it, whole steps as the
  // planes give them and the last pixels as one listed step; the pixels before and after it,
  // whose texels reach past the texture, are sampled one at a time with the addressing mode.
  // The writer reads the span's `target` pixels next: the run asks for them a piece at a time as
  // it goes, so that a target out of the caches (a large clear streams around them) arrives
  // meanwhile, each piece asking for no more lines than the processor fetches at once.
  void SampleExactSpan(const StageState& stage, int y, int left, int count, const uint32_t* target) {
    const TexelPlane& u = m_Sampling.u;
    const TexelPlane& v = m_Sampling.v;
    const int64_t uStart = u.origin + u.perX * left + u.perY * y + TexelPlane::kSnapOffset;
    const int64_t vStart = v.origin + v.perX * left + v.perY * y + TexelPlane::kSnapOffset;
    auto xAt = [&](int i) { return int32_t((uStart + u.perX * i) >> 32); };
    auto yAt = [&](int i) { return int32_t((vStart + v.perX * i) >> 32); };
    auto sampleAlone = [&](int from, int to) {
      for (int i = from; i < to; ++i) m_Texels[size_t(i)] = SampleAt(stage, xAt(i), yAt(i));
    };
    const TexelView& view = stage.texture;
    if (!stage.Linear() || view.width < 2 || view.height < 2) {
      sampleAlone(0, count);
      return;
    }
    // As the vector loop tests them: the left-top texel's column below width - 1 and its row below
    // height - 1, both taken unsigned.
    const uint32_t lastColumn = uint32_t(view.width - 1), lastRow = uint32_t(view.height - 1);
    auto inside = [&](int i) {
      return uint32_t(xAt(i) >> kSubTexelBits) < lastColumn && uint32_t(yAt(i) >> kSubTexelBits) < lastRow;
    };
    int first = 0, end = count;
    while (first < count && !inside(first)) ++first;
    while (end > first && !inside(end - 1)) --end;
    sampleAlone(0, first);
    sampleAlone(end, count);
    if (first == end) return;
    auto sampleSteps = [&](int from, int pixels) {
      return from + m_Kernels.bilinearInside(view.texels, view.width, view.height, view.pitch, view.alphaOr,
                                             uStart + u.perX * from, vStart + v.perX * from, u.perX, v.perX, pixels,
                                             &m_Texels[size_t(from)]);
    };
    int i = first;
    while (i < end) {
      const int piece = std::min(end - i, kPrefetchedPiece);
      PrefetchPixels(target + i, piece);
      const int next = sampleSteps(i, piece);
      const bool whole = next == i + piece;
      i = next;
      if (!whole) break;  // the last pixels, less than a step
    }
    if (i == end) return;
    // The rest, less than a step, as the step that ends the run where the run is a step long: the
    // pixels before the rest are sampled again, to the texels they have.
    const int step = m_Kernels.pixelsPerStep;
    if (end - i < step && end - first >= step && sampleSteps(end - step, step) == end) return;
    // Else listed, the unused lanes at texel (0, 0), which is inside.
    int32_t xs[kWidestStep] = {}, ys[kWidestStep] = {};
    uint32_t sampled[kWidestStep];
    const int rest = end - i;
    for (int k = 0; k < rest; ++k) {
      xs[k] = xAt(i + k);
      ys[k] = yAt(i + k);
    }
    const int done = m_Kernels.bilinearListed(view.texels, view.width, view.height, view.pitch, view.alphaOr, xs,
                                              ys, m_Kernels.pixelsPerStep, sampled);
    if (done < rest) {  // not expected: every listed texel is inside
      sampleAlone(i, end);
      return;
    }
    std::copy_n(sampled, rest, &m_Texels[size_t(i)]);
  }

  // The gathered pixels' texels from the exact planes, as SampleExactSpan takes them: the pixels
  // whose four texels all lie inside through the listed vector step, the others one at a time.
  void SampleGathered(const StageState& stage, int count) {
    const TexelView& view = stage.texture;
    const bool listed = stage.Linear() && view.width >= 2 && view.height >= 2;
    const uint32_t lastColumn = uint32_t(view.width - 1), lastRow = uint32_t(view.height - 1);
    const int step = m_Kernels.pixelsPerStep;
    int32_t xs[kWidestStep], ys[kWidestStep];
    int indexes[kWidestStep];
    int lanes = 0;
    auto sampleLanes = [&] {
      for (int k = lanes; k < step; ++k) xs[k] = ys[k] = 0;  // unused lanes at texel (0, 0), inside
      uint32_t sampled[kWidestStep];
      const bool done =
          m_Kernels.bilinearListed(view.texels, view.width, view.height, view.pitch, view.alphaOr, xs, ys, step,
                                   sampled) == step;
      for (int k = 0; k < lanes; ++k)
        m_Texels[size_t(indexes[k])] = done ? sampled[k] : SampleAt(stage, xs[k], ys[k]);
      lanes = 0;
    };
    for (int i = 0; i < count; ++i) {
      const int32_t tx = m_Sampling.u.At(m_Pixels[i].x, m_Pixels[i].y);
      const int32_t ty = m_Sampling.v.At(m_Pixels[i].x, m_Pixels[i].y);
      if (!listed || uint32_t(tx >> kSubTexelBits) >= lastColumn || uint32_t(ty >> kSubTexelBits) >= lastRow) {
        m_Texels[size_t(i)] = SampleAt(stage, tx, ty);
        continue;
      }
      xs[lanes] = tx;
      ys[lanes] = ty;
      indexes[lanes++] = i;
      if (lanes == step) sampleLanes();
    }
    if (lanes) sampleLanes();
  }

  // Texels pixel by pixel, and with a perspective-divided diffuse the pixels' colours too.
  void SampleSpan(const StageState* stage, int y, double oy, int left, int count) {
    const bool colors = m_Diffuse.kind == DiffuseKind::kPerspective;
    for (int i = 0; i < count; ++i) {
      const int px = left + i;
      const double ox = px - m_Setup.x0;
      const double inverseW = m_Setup.InverseW(ox, oy);
      const uint32_t texel = stage ? SampleStage(*stage, m_Sampling, m_Setup, px, y, ox, oy, inverseW) : 0xFFFFFFFFu;
      m_Texels[i] = texel;
      if (colors) {
        double diffuse[4];
        for (int k = 0; k < 4; ++k) diffuse[k] = m_Setup.Attribute(k, ox, oy, inverseW);
        StageTexels stageTexels;
        for (int s = 0; s < m_EnabledStages; ++s) stageTexels.texel[s] = s == m_TextureStage ? texel : 0xFFFFFFFFu;
        m_Colors[i] = CombineStages(m_State, m_EnabledStages, DiffuseFromAttributes(diffuse), stageTexels);
      }
    }
  }

  const DrawState& m_State;
  const TriangleSetup& m_Setup;
  int m_EnabledStages, m_TextureStage;
  StageSampling m_Sampling;
  Diffuse m_Diffuse;
  SpanWriter m_Writer;
  const SpanKernels& m_Kernels;
  std::vector<uint32_t>& m_Texels;
  std::vector<uint32_t>& m_Colors;
  std::vector<uint32_t>& m_Diffuses;
  std::vector<uint32_t>& m_Gathered;
  struct Pixel {
    int x, y;
  };
  Pixel m_Pixels[kGatherBatch];  // gathered, not yet drawn
  int m_PixelCount = 0;
};

}  // namespace vost::d3d8
