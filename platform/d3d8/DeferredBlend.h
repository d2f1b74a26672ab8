// A frame's last draw, when it blends a picture over the whole back buffer (a fade), left out of
// the back buffer and done on the rows' way to the front buffer instead. The back buffer's pixels
// with it are the frame: the device draws it into rows of the back buffer (resolves them) before
// they are read or drawn on in part, or before the texture rows it reads there change; a frame that
// draws the back buffer whole from a clear drops it, as does one that draws again only the rows
// where its draws differ from the last frame's before the blend (the others hold those already).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/d3d8/FastPaths.h"

namespace vost::d3d8 {

class DeferredBlend {
 public:
  using Runs = std::vector<std::pair<int, int>>;  // runs of rows [top, bottom), top to bottom

  void Defer(WholeTargetBlend blend);
  void Drop();
  // Whether rows of the back buffer are still without it.
  bool Pending() const { return m_PendingRows > 0; }
  // The blend; only while pending, and until the next Defer or Drop after the rows it was taken for
  // are drawn.
  const WholeTargetBlend& Blend() const { return *m_Blend; }
  // Whether the back buffer's row `y` is still without it.
  bool Pending(int y) const { return m_PendingRows > 0 && m_RowPending[size_t(y)]; }
  // The runs of rows still without it, taken as resolved (the caller draws it there): those whose
  // texels lie in the texture's rows `textureRows`, or all with none given.
  Runs TakeRows(const Runs* textureRows = nullptr);
  // Row `y`'s pixels [left, left + count) with the blend, from `under` into `out`.
  void BlendRow(int y, int left, int count, const uint32_t* under, uint32_t* out) const {
    m_Blend->BlendRow(y, left, count, under, out);
  }

 private:
  std::optional<WholeTargetBlend> m_Blend;
  std::vector<bool> m_RowPending;
  int m_PendingRows = 0;
};

}  // namespace vost::d3d8
