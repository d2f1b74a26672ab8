// A screen-aligned quad with at most one texture stage, drawn row by row from its texel columns
// and rows.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/d3d8/QuadTexels.h"
#include "platform/d3d8/SpanWriter.h"

namespace vost::d3d8 {

class QuadDrawer {
 public:
  QuadDrawer(const DrawState& state, int enabledStages, int textureStage, uint32_t diffuse, const PixelRect& area,
             bool opaqueTexels, QuadScratch& scratch)
      : m_State(state), m_Area(area), m_Width(area.right - area.left),
        m_Writer(state, enabledStages, textureStage,
                 textureStage < 0 ? Combiner::kGeneral : ChooseCombiner(state, enabledStages, diffuse), diffuse,
                 false, false, opaqueTexels),
        m_Colors(scratch.colors) {
    Reserve(m_Colors, m_Width);
    if (textureStage >= 0)
      m_Texels.emplace(state.stages[textureStage], area, scratch.stages[0], SpanKernelsFor(state.useAvx2),
                       m_Writer.ReadsTexelAlpha());
  }

  void SetAxes(const Quad& quad, int set) { m_Texels->SetAxes(quad, set, m_State.texCoordSets); }

  // Where every row is the opaque picture kernel over texels that lie in the texture as they are:
  // those texels, a row each, and the kernel's diffuse. Else false.
  bool BlendsTextureRows(std::vector<const uint32_t*>* rows, uint32_t* diffuse) const {
    if (!m_Texels || m_Writer.Fused() != SpanKernelsFor(m_State.useAvx2).opaqueSourceOver) return false;
    rows->resize(size_t(m_Area.bottom - m_Area.top));
    for (size_t i = 0; i < rows->size(); ++i)
      if (!((*rows)[i] = m_Texels->TextureRow(int(i)))) return false;
    *diffuse = m_Writer.FusedDiffuse();
    return true;
  }

  void Draw() {
    for (int y = m_Area.top; y < m_Area.bottom; ++y) {
      const uint32_t* texels = m_Texels ? m_Texels->Fetch(y - m_Area.top) : nullptr;
      m_Writer.Write(texels, m_Colors.data(), m_State.target.Row(y) + m_Area.left, m_Width);
    }
  }

 private:
  const DrawState& m_State;
  PixelRect m_Area;
  int m_Width;
  SpanWriter m_Writer;
  std::vector<uint32_t>& m_Colors;
  std::optional<QuadTexels> m_Texels;
};

}  // namespace vost::d3d8
