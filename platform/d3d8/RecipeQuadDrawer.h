// A screen-aligned quad of two texture stages whose colour and alpha each come from one stage's
// texels under a constant diffuse (a picture drawn through an opacity texture).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/d3d8/Color8.h"
#include "platform/d3d8/QuadTexels.h"
#include "platform/d3d8/SpanWriter.h"

namespace vost::d3d8 {

// A channel group's value under a constant diffuse: a constant (`stage` -1, `value`) or the texel
// of stage `stage` times `value` channel by channel (Mul255; white gives the texel back).
struct StageTerm {
  int stage = -1;
  uint32_t value = 0;
};

// What the enabled stages make of a quad with several textures where the colour channels and the
// alpha each come out as one such term: a picture drawn through an opacity texture.
struct TexelRecipe {
  StageTerm color, alpha;
};

inline bool StageOperand(const DrawState& state, int stage, DWORD arg, uint32_t diffuse, const StageTerm& current,
                  StageTerm* out) {
  switch (arg) {  // compared whole: complement and alpha-replicate modifiers are not followed
    case D3DTA_DIFFUSE: *out = {-1, diffuse}; return true;
    case D3DTA_CURRENT: *out = current; return true;
    case D3DTA_TFACTOR: *out = {-1, state.textureFactor}; return true;
    case D3DTA_TEXTURE:  // a stage without a texture reads white
      *out = {state.stages[stage].texture.Valid() ? stage : -1, 0xFFFFFFFFu};
      return true;
    default: return false;
  }
}

// One stage operation on the channels of `mask`: selecting either argument, or modulating where
// at most one side is a texel, not scaled yet (a texel scaled twice rounds twice).
inline bool StageResult(DWORD op, const StageTerm& a, const StageTerm& b, uint32_t mask, StageTerm* out) {
  if (op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2) {
    *out = op == D3DTOP_SELECTARG1 ? a : b;
    return true;
  }
  if (op != D3DTOP_MODULATE) return false;
  if (a.stage < 0 && b.stage < 0) {
    *out = {-1, PerChannel(a.value, b.value, Mul255)};
    return true;
  }
  const StageTerm& texel = a.stage >= 0 ? a : b;
  const StageTerm& factor = a.stage >= 0 ? b : a;
  if (factor.stage >= 0) return false;
  if ((factor.value & mask) == mask) {  // white: Mul255 gives the channels back
    *out = texel;
    return true;
  }
  if ((texel.value & mask) != mask) return false;
  *out = {texel.stage, factor.value};
  return true;
}

inline bool RecipeOf(const DrawState& state, int enabledStages, uint32_t diffuse, TexelRecipe* recipe) {
  StageTerm color{-1, diffuse}, alpha{-1, diffuse};
  for (int i = 0; i < enabledStages; ++i) {
    const StageState& s = state.stages[i];
    StageTerm first, second, nextColor, nextAlpha = alpha;
    if (!StageOperand(state, i, s.colorArg1, diffuse, color, &first) ||
        !StageOperand(state, i, s.colorArg2, diffuse, color, &second) ||
        !StageResult(s.colorOp, first, second, 0x00FFFFFFu, &nextColor))
      return false;
    if (s.alphaOp != D3DTOP_DISABLE &&
        (!StageOperand(state, i, s.alphaArg1, diffuse, alpha, &first) ||
         !StageOperand(state, i, s.alphaArg2, diffuse, alpha, &second) ||
         !StageResult(s.alphaOp, first, second, 0xFF000000u, &nextAlpha)))
      return false;
    color = nextColor;
    alpha = nextAlpha;
  }
  *recipe = {color, alpha};
  return true;
}

// A quad drawn by a TexelRecipe: each term's texels (scaled where its factor is not white, a
// constant's row made once), the colour channels of one and the alpha of the other put together,
// then blended as a texture's colours.
class RecipeQuadDrawer {
 public:
  RecipeQuadDrawer(const DrawState& state, int enabledStages, const TexelRecipe& recipe, uint32_t diffuse,
                   const Quad& quad, const PixelRect& area, QuadScratch& scratch)
      : m_State(state), m_Area(area), m_Width(area.right - area.left),
        m_Writer(state, enabledStages, 0, Combiner::kTexture, diffuse), m_Colors(scratch.colors) {
    Reserve(m_Colors, m_Width);
    if (recipe.color.stage >= 0 && recipe.color.stage == recipe.alpha.stage) {
      m_Terms[0] = {recipe.color.stage, (recipe.color.value & 0x00FFFFFFu) | (recipe.alpha.value & 0xFF000000u),
                    0xFFFFFFFFu};
      m_TermCount = 1;
    } else {
      m_Terms[0] = {recipe.color.stage, recipe.color.value, 0x00FFFFFFu};
      m_Terms[1] = {recipe.alpha.stage, recipe.alpha.value, 0xFF000000u};
      m_TermCount = 2;
    }
    for (int k = 0; k < m_TermCount; ++k) {
      const Term& term = m_Terms[k];
      Reserve(scratch.scaled[k], m_Width);
      m_Scaled[k] = scratch.scaled[k].data();
      if (term.stage < 0) {
        std::fill_n(m_Scaled[k], m_Width, term.factor);
        continue;
      }
      const StageState& stage = state.stages[term.stage];
      m_Texels[k].emplace(stage, area, scratch.stages[k], SpanKernelsFor(state.useAvx2));
      m_Texels[k]->SetAxes(quad, int(stage.texCoordIndex & 0xFFFF), state.texCoordSets);
    }
  }

  void Draw() {
    for (int y = m_Area.top; y < m_Area.bottom; ++y) {
      const int rowIndex = y - m_Area.top;
      const uint32_t* colors = Part(0, rowIndex);
      if (m_TermCount == 2) {
        const uint32_t* alphas = Part(1, rowIndex);
        for (int i = 0; i < m_Width; ++i) m_Colors[i] = (colors[i] & 0x00FFFFFFu) | (alphas[i] & 0xFF000000u);
        colors = m_Colors.data();
      }
      m_Writer.Write(colors, m_Colors.data(), m_State.target.Row(y) + m_Area.left, m_Width);
    }
  }

 private:
  struct Term {
    int stage;
    uint32_t factor;
    uint32_t mask;  // the channels it gives
  };

  const uint32_t* Part(int k, int rowIndex) {
    const Term& term = m_Terms[k];
    if (term.stage < 0) return m_Scaled[k];
    const uint32_t* texels = m_Texels[k]->Fetch(rowIndex);
    const uint32_t factor = term.factor | ~term.mask;  // the other channels pass unchanged
    if (factor == 0xFFFFFFFFu) return texels;
    ModulateSpan(texels, &factor, 0, m_Scaled[k], m_Width);
    return m_Scaled[k];
  }

  const DrawState& m_State;
  PixelRect m_Area;
  int m_Width;
  SpanWriter m_Writer;
  std::vector<uint32_t>& m_Colors;
  Term m_Terms[2] = {};
  int m_TermCount = 0;
  uint32_t* m_Scaled[2] = {};
  std::optional<QuadTexels> m_Texels[2];
};

}  // namespace vost::d3d8
