// From a run of texels to the target: the stages' colours where they are needed, then the blend,
// in vector loops chosen once a draw.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/Color8.h"
#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TextureStages.h"

namespace vost::d3d8 {

enum class Combiner { kGeneral, kTexture, kModulateDiffuse };

inline Combiner ChooseCombiner(const DrawState& state, int enabledStages, uint32_t diffuse) {
  if (enabledStages != 1) return Combiner::kGeneral;
  const StageState& s = state.stages[0];
  auto isDiffuse = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
  auto modulates = [&](DWORD op, DWORD a, DWORD b) {
    return op == D3DTOP_MODULATE && ((a == D3DTA_TEXTURE && isDiffuse(b)) || (b == D3DTA_TEXTURE && isDiffuse(a)));
  };
  auto selectsTexture = [](DWORD op, DWORD a, DWORD b) {
    return (op == D3DTOP_SELECTARG1 && a == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && b == D3DTA_TEXTURE);
  };
  const bool colorModulates = modulates(s.colorOp, s.colorArg1, s.colorArg2);
  const bool alphaModulates = modulates(s.alphaOp, s.alphaArg1, s.alphaArg2);
  const bool colorSelects = selectsTexture(s.colorOp, s.colorArg1, s.colorArg2);
  const bool alphaSelects = selectsTexture(s.alphaOp, s.alphaArg1, s.alphaArg2);
  if (colorModulates && alphaModulates) return diffuse == 0xFFFFFFFFu ? Combiner::kTexture : Combiner::kModulateDiffuse;
  if (colorSelects && alphaSelects) return Combiner::kTexture;
  return Combiner::kGeneral;
}

// Texels times diffuse colours, channel by channel as Mul255: one colour for the whole run
// (`step` 0) or one a pixel (`step` 1).
inline void ModulateSpan(const uint32_t* texels, const uint32_t* diffuses, int step, uint32_t* out, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(128);
  auto mul = [&](__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), round);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  const __m128i constant = _mm_set1_epi32(int(diffuses[0]));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    const __m128i d = step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(diffuses + i)) : constant;
    const __m128i low = mul(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = mul(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  for (; i < count; ++i) out[i] = PerChannel(texels[i], diffuses[i * step], Mul255);
}

// The stages' colour where no stage reads a texture (an untextured fill): one for every pixel.
inline uint32_t UntexturedColor(const DrawState& state, int enabledStages, uint32_t diffuse) {
  StageTexels white;
  for (int i = 0; i < enabledStages; ++i) white.texel[i] = 0xFFFFFFFFu;
  return CombineStages(state, enabledStages, diffuse, white);
}

// Colours of a run of pixels from their texels (stage `textureStage`) and their diffuse colours:
// one for the whole run (`step` 0) or one a pixel (`step` 1).
inline void CombineSpan(const DrawState& state, int enabledStages, int textureStage, Combiner combiner,
                 const uint32_t* diffuses, int step, const uint32_t* texels, uint32_t* out, int count) {
  switch (combiner) {
    case Combiner::kTexture: std::memcpy(out, texels, size_t(count) * 4); return;
    case Combiner::kModulateDiffuse: ModulateSpan(texels, diffuses, step, out, count); return;
    case Combiner::kGeneral: break;
  }
  if (textureStage < 0 && step == 0) {
    std::fill(out, out + count, UntexturedColor(state, enabledStages, diffuses[0]));
    return;
  }
  StageTexels stageTexels;
  for (int i = 0; i < enabledStages; ++i) stageTexels.texel[i] = 0xFFFFFFFFu;
  for (int i = 0; i < count; ++i) {
    if (textureStage >= 0) stageTexels.texel[textureStage] = texels[i];
    out[i] = CombineStages(state, enabledStages, diffuses[i * step], stageTexels);
  }
}

inline void WriteSpan(const DrawState& state, const uint32_t* colors, uint32_t* destination, int count) {
  if (!state.alphaTest) {
    BlendSpan(state, colors, destination, count);
    return;
  }
  for (int i = 0; i < count; ++i)
    if (PassesAlphaTest(state, colors[i] >> 24)) destination[i] = BlendPixel(state, colors[i], destination[i]);
}

// The widest vector step of the span loops (SpanKernels::pixelsPerStep), and a count rounded up to it.
constexpr int kWidestStep = 8;
inline int WholeSteps(int count) { return (count + kWidestStep - 1) / kWidestStep * kWidestStep; }

// Pixels sampled between two requests for target lines: whole steps, and 8 or 9 lines a request.
constexpr int kPrefetchedPiece = 16 * kWidestStep;

// Asks for the cache lines of `count` pixels from `pixels` on, without waiting for them.
inline void PrefetchPixels(const uint32_t* pixels, int count) {
  constexpr uintptr_t kLine = 64;
  const uintptr_t end = reinterpret_cast<uintptr_t>(pixels + count);
  for (uintptr_t line = reinterpret_cast<uintptr_t>(pixels) & ~(kLine - 1); line < end; line += kLine)
    _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
}

using BlendKernel = void (*)(const uint32_t*, uint32_t, uint32_t, uint32_t*, int);

// Whether every texel of the stage's texture is opaque (a stage without texture reads none).
inline bool OpaqueTexels(const DrawState& state, int textureStage) {
  return textureStage >= 0 && state.stages[textureStage].texture.Valid() &&
         state.stages[textureStage].texture.AllOpaque();
}

// From a span's texels to the target, decided once per draw: the texture (times a constant
// diffuse; with `opaqueTexels`, at the diffuse's alpha without reading theirs) or an untextured
// fill's one colour blended source-over in one vector loop where the state is that common case,
// else the stages' colours into `scratch` and then the source-over vector loop or the general blend. With a diffuse that varies across the draw (`varyingDiffuse`) the
// colours are always made first. Where the caller's texels, diffuses and scratch reach
// WholeSteps(count) pixels (`padded`), the last pixels of a span are blended as a whole vector step too.
class SpanWriter {
 public:
  SpanWriter(const DrawState& state, int enabledStages, int textureStage, Combiner combiner, uint32_t diffuse,
             bool varyingDiffuse = false, bool padded = false, bool opaqueTexels = false)
      : m_State(state), m_EnabledStages(enabledStages), m_TextureStage(textureStage), m_Combiner(combiner),
        m_Diffuse(diffuse), m_Padded(padded) {
    if (!BlendsSourceOver(state)) return;
    const SpanKernels& kernels = SpanKernelsFor(state.useAvx2);
    m_Step = kernels.pixelsPerStep;
    m_SourceOver = kernels.sourceOver;
    if (textureStage < 0 && !varyingDiffuse) {
      m_FillColor = UntexturedColor(state, enabledStages, diffuse);
      m_FillOver = kernels.constantSourceOver;
    } else if (combiner != Combiner::kGeneral && !varyingDiffuse && opaqueTexels) {
      // Every colour's alpha is the diffuse's (a texture selected or times white: 255).
      m_Fused = kernels.opaqueSourceOver;
      if (combiner == Combiner::kTexture) m_Diffuse = 0xFFFFFFFFu;
      m_ReadsTexelAlpha = false;
    } else if (combiner != Combiner::kGeneral && !varyingDiffuse) {
      m_Fused = combiner == Combiner::kModulateDiffuse ? kernels.modulatedSourceOver : kernels.sourceOver;
    }
  }

  // Whether the texels' alpha bytes are read: not where the texture is known to be opaque.
  bool ReadsTexelAlpha() const { return m_ReadsTexelAlpha; }
  // The kernel that blends a run of texels whole (null: the colours are made first) and the
  // constant diffuse it is given.
  BlendKernel Fused() const { return m_Fused; }
  uint32_t FusedDiffuse() const { return m_Diffuse; }

  // Texels with the draw's constant diffuse; `texels` is not read when the draw has no texture stage.
  void Write(const uint32_t* texels, uint32_t* scratch, uint32_t* destination, int count) const {
    if (m_FillOver) {
      m_FillOver(m_FillColor, m_State.target.alphaOr, destination, count);
      return;
    }
    if (m_Fused) {
      Blend(m_Fused, texels, m_Diffuse, destination, count);
      return;
    }
    Write(texels, &m_Diffuse, 0, scratch, destination, count);
  }

  // Texels with diffuse colours a pixel.
  void Write(const uint32_t* texels, const uint32_t* diffuses, uint32_t* scratch, uint32_t* destination,
             int count) const {
    Write(texels, diffuses, 1, scratch, destination, count);
  }

 private:
  void Write(const uint32_t* texels, const uint32_t* diffuses, int step, uint32_t* scratch, uint32_t* destination,
             int count) const {
    const uint32_t* colors = texels;
    if (m_Combiner != Combiner::kTexture) {
      // The modulation's own vector loop takes the padding too.
      const int made = m_Padded && m_Combiner == Combiner::kModulateDiffuse ? WholeSteps(count) : count;
      CombineSpan(m_State, m_EnabledStages, m_TextureStage, m_Combiner, diffuses, step, texels, scratch, made);
      colors = scratch;
    }
    if (m_SourceOver)
      Blend(m_SourceOver, colors, 0, destination, count);
    else
      WriteSpan(m_State, colors, destination, count);
  }

  // Whole vector steps in place; with padded sources the rest through a step-sized copy of the
  // target, so that no pixel takes the kernel's pixel-by-pixel loop.
  void Blend(BlendKernel kernel, const uint32_t* sources, uint32_t diffuse, uint32_t* destination, int count) const {
    const int whole = m_Padded ? count - count % m_Step : count;
    if (whole) kernel(sources, diffuse, m_State.target.alphaOr, destination, whole);
    if (whole == count) return;
    uint32_t tail[kWidestStep] = {};
    const int rest = count - whole;
    std::copy_n(destination + whole, rest, tail);
    kernel(sources + whole, diffuse, m_State.target.alphaOr, tail, m_Step);
    std::copy_n(tail, rest, destination + whole);
  }

  const DrawState& m_State;
  int m_EnabledStages, m_TextureStage;
  Combiner m_Combiner;
  uint32_t m_Diffuse;
  bool m_Padded;
  int m_Step = 1;
  BlendKernel m_Fused = nullptr;
  BlendKernel m_SourceOver = nullptr;
  uint32_t m_FillColor = 0;
  void (*m_FillOver)(uint32_t, uint32_t, uint32_t*, int) = nullptr;
  bool m_ReadsTexelAlpha = true;
};

}  // namespace vost::d3d8
