/*
 * Instantiates the random-block templates for each format pair and lists the results in three
 * tables. A kernel gathers its arguments, fetches the draws belonging to its pair and runs the
 * walk, which chooses blocks and writes them itself. The block writers are a separate way in, for
 * moving one block at given offsets.
 */
#include "sdk/graphics3d/transition/dissolve/RandomBlockKernels.h"

#include "sdk/graphics3d/transition/dissolve/RandomBlockWalk.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace {

// Serves only as a type argument that keeps this family's draws apart, so it needs no definition.
struct RandomBlockFamily;

// A block passes when level >= draw, with draws from 0 to 1023: level 512 accepts 513 of the 1024
// values, level 0 just the draw 0, and 1023 or more all of them.
template <class D, class S>
bool RandomBlockKernel(const TransKernelArgs& args) {
  return DrawRandomBlocks<D, S>(args, MemberDraws<RandomBlockFamily, D, S>());
}

// A block (four by four pixels) at a time, which the kernels do not use: the mode is taken at each pixel.
template <class D, class S>
void BlendBlock(PixelOpContext* context, int32_t dstX, int32_t srcX, DWORD opacity, int32_t width, int32_t height) {
  // The cast drops the higher bits: 255 stays 255, but 256 becomes 0.
  BlendBlockInMode<D, S, Graphics2D::kModeOfContext>(context, dstX, srcX, BYTE(opacity), width, height);
}

}  // namespace

#define VOST_DEFINE_RANDOM_BLOCK_KERNELS(D, S)                                                           \
  bool TransBit3BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS) {                                            \
    return RandomBlockKernel<Format::D, Format::S>(VOST_TRANS_KERNEL_ARGS);                               \
  }                                                                                                      \
  void TransBit3BlendBlock_##D##_##S(PixelOpContext* ctx, int32_t dstX, int32_t srcX, DWORD opacity,   \
                                     int32_t width, int32_t height) {                                    \
    BlendBlock<Format::D, Format::S>(ctx, dstX, srcX, opacity, width, height);                            \
  }
VOST_TRANS_EACH_PAIR(VOST_DEFINE_RANDOM_BLOCK_KERNELS)
#undef VOST_DEFINE_RANDOM_BLOCK_KERNELS

#define VOST_BIT3_MEMBER(D, S) &TransBit3BltBits_##D##_##S,
#define VOST_BIT3_WRITER(D, S) &TransBit3BlendBlock_##D##_##S,
#define VOST_BIT3_WALK(D, S) &DrawRandomBlocks<Format::D, Format::S>,
const TransKernel kTransBit3Kernels[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_BIT3_MEMBER)};
// Unlike the kernels, these take the draws from the caller. The three tables expand the same pair
// list, so one index means the same pair in each.
const TransWalk kTransBit3Walks[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_BIT3_WALK)};
const TransBit3BlockWriter kTransBit3BlockWriters[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_BIT3_WRITER)};
#undef VOST_BIT3_MEMBER
#undef VOST_BIT3_WRITER
#undef VOST_BIT3_WALK

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
