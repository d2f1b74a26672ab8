/*
 * Tracks which back buffer rows still lack a deferred blend: Defer marks all of them, and TakeRows
 * hands them out as runs for the caller to draw, each row once.
 */
#include "platform/d3d8/DeferredBlend.h"

namespace vost::d3d8 {

void DeferredBlend::Defer(WholeTargetBlend blend) {
  // Read before the blend is moved from.
  const int height = blend.State().target.height;
  m_Blend = std::move(blend);
  m_RowPending.assign(size_t(height), true);
  m_PendingRows = height;
}

void DeferredBlend::Drop() {
  m_Blend.reset();
  m_PendingRows = 0;
}

DeferredBlend::Runs DeferredBlend::TakeRows(const Runs* textureRows) {
  Runs taken;
  if (m_PendingRows == 0) return taken;
  const auto reads = [&](int y) {
    if (!textureRows) return true;
    const int row = m_Blend->TextureRowOf(y);
    for (const auto& [top, bottom] : *textureRows)
      if (row >= top && row < bottom) return true;
    return false;
  };
  for (int y = 0; y < int(m_RowPending.size()); ++y) {
    if (!m_RowPending[size_t(y)] || !reads(y)) continue;
    m_RowPending[size_t(y)] = false;
    --m_PendingRows;
    // Rows 3, 4 and 7 come out as [3, 5) and [7, 8).
    if (!taken.empty() && taken.back().second == y)
      ++taken.back().second;
    else
      taken.emplace_back(y, y + 1);
  }
  return taken;
}

}  // namespace vost::d3d8
