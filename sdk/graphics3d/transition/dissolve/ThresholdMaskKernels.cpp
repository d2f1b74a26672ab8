/*
 * Draws one picture over another through a repeating 4x4 pattern that fills up as the level rises.
 * RunTransFrame clips the call and sets up the context; the kernel then turns a table and the
 * clamped level into a cell mask, puts the context on the visible corner and picks the walk for
 * the pixel mode. The walk reads the mask one tile row at a time and writes through
 * TransSpanWriter, relative to context positions it moves down after each row.
 */
#include "sdk/graphics3d/transition/dissolve/ThresholdMaskKernels.h"

#include "sdk/graphics3d/transition/dissolve/TransPixelSpan.h"

#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Each threshold stands in two cells, so the pattern fills in eight steps. The lowest is 128, so
// nothing is drawn below level 64.
const int32_t kOrderedDitherThresholdTable[16] = {256, 640, 128, 768,  896, 512, 1024, 384,
                                                 128, 768, 256, 640, 1024, 384, 896,  512};
// The values rise by 64 from cell 0 along the top row, down the right side and on inwards. Cell 0
// is drawn even at level 0, as 64 - 64 = 0.
const int32_t SpiralThresholdTable[16] = {64,  128,  192, 256, 768, 832, 896, 320,
                                          704, 1024, 960, 384, 640, 576, 512, 448};

uint32_t BuildThresholdCellMask(const int32_t (&thresholds)[16], int32_t level) {
  uint32_t mask = 0;
  for (int k = 0; k < 16; ++k) {
    // At level 200 the dither table passes thresholds up to 264: cells 0, 2, 8 and 10, so the mask
    // is 0x00330033.
    if (level >= thresholds[k] - 64) mask |= 3u << (2 * k);
  }
  return mask;
}

namespace {

// The four cells of one tile row as bits 0..3 (bit c for tile column c), tested on bit 2k + 1.
unsigned TileRowCells(uint32_t cellMask, int tileRow) {
  unsigned cells = 0;
  for (int column = 0; column < 4; ++column) {
    if (cellMask >> (2 * (4 * tileRow + column) + 1) & 1) cells |= 1u << column;
  }
  return cells;
}

// The walk: the tile is anchored at the requested point, and the column phase runs on from the end
// of one row into the next.
template <class D, class S, PixelOpMode M>
void WalkThresholdMask(TransFrame& frame, uint32_t cellMask) {
  PixelOpContext* context = &frame.context;
  const TransSpanWriter<D, S, M> spans;
  const int width = frame.Width(), height = frame.Height();
  std::vector<int> columns(static_cast<size_t>(width));  // a partial row's pixels
  // A drawing at y = -3 clipped to row 0 starts in tile row 3. The 64-bit subtraction cannot
  // overflow.
  int rowPhase = int((int64_t(frame.dst.y) - frame.args->y) & 3);
  int columnPhase = int((int64_t(frame.dst.x) - frame.args->x) & 3);
  for (int row = 0; row < height; ++row) {
    const unsigned cells = TileRowCells(cellMask, rowPhase);
    if (cells == 0xF) {
      spans.Transfer(context, 0, width);
    } else if (cells != 0) {
      int count = 0;
      for (int n = 0; n < width; ++n)
        if (cells >> ((columnPhase + n) & 3) & 1) columns[size_t(count++)] = n;
      spans.TransferAt(context, columns.data(), count);
    }
    // A width of 6 starting at phase 0 gives the rows phases 0, 2, 0, 2. Rows with no cells must
    // come through here too, or later rows would lose their place.
    columnPhase = (columnPhase + width) & 3;
    rowPhase = (rowPhase + 1) & 3;
    MoveDownRows(context, 1);
  }
}

// The kernel of a pair with either table: the walk does not depend on it, so both families share it.
template <class D, class S>
bool ThresholdMaskKernel(const TransKernelArgs& args, const int32_t (&thresholds)[16]) {
  return RunTransFrame(args, [&](TransFrame& frame) {
    const uint32_t cellMask = BuildThresholdCellMask(thresholds, frame.level);
    Graphics2D::SetPixelOpDstPos<D>(&frame.context, frame.dst.x, frame.dst.y);
    Graphics2D::SetPixelOpSrcPos<S>(&frame.context, frame.src.left, frame.src.top);
    WithPixelOpMode(frame.context.Mode, [&]<PixelOpMode M>() { WalkThresholdMask<D, S, M>(frame, cellMask); });
  });
}

}  // namespace

#define VOST_DEFINE_THRESHOLD_MASK_KERNELS(D, S)                                                           \
  bool TransBit1BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS) {                                              \
    return ThresholdMaskKernel<Format::D, Format::S>(VOST_TRANS_KERNEL_ARGS, kOrderedDitherThresholdTable); \
  }                                                                                                        \
  bool TransBit2BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS) {                                              \
    return ThresholdMaskKernel<Format::D, Format::S>(VOST_TRANS_KERNEL_ARGS, SpiralThresholdTable);        \
  }
VOST_TRANS_EACH_PAIR(VOST_DEFINE_THRESHOLD_MASK_KERNELS)
#undef VOST_DEFINE_THRESHOLD_MASK_KERNELS

#define VOST_BIT1_MEMBER(D, S) &TransBit1BltBits_##D##_##S,
#define VOST_BIT2_MEMBER(D, S) &TransBit2BltBits_##D##_##S,
const TransKernel kTransBit1Kernels[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_BIT1_MEMBER)};
const TransKernel kTransBit2Kernels[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_BIT2_MEMBER)};
#undef VOST_BIT1_MEMBER
#undef VOST_BIT2_MEMBER

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
