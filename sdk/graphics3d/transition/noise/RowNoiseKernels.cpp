/*
 * Stamps out a row noise kernel for each format pair by macro and gathers the kernels and their
 * walks into two tables. A kernel supplies DrawRowNoise with draws itself, while a table walk
 * takes them from its caller.
 */
#include "sdk/graphics3d/transition/noise/RowNoiseKernels.h"

#include "sdk/graphics3d/transition/noise/NoiseWalks.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace {

// Only a tag for MemberDraws, so it needs no definition.
struct RowNoiseFamily;

template <class D, class S>
bool RowNoiseKernel(const TransKernelArgs& args) {
  return DrawRowNoise<D, S>(args, MemberDraws<RowNoiseFamily, D, S>());
}

}  // namespace

#define VOST_DEFINE_ROW_NOISE_KERNEL(D, S)                                  \
  bool TransZyamiZyami1BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS) {        \
    return RowNoiseKernel<Format::D, Format::S>(VOST_TRANS_KERNEL_ARGS);   \
  }
VOST_TRANS_EACH_PAIR(VOST_DEFINE_ROW_NOISE_KERNEL)
#undef VOST_DEFINE_ROW_NOISE_KERNEL

#define VOST_ROW_NOISE_MEMBER(D, S) &TransZyamiZyami1BltBits_##D##_##S,
#define VOST_ROW_NOISE_WALK(D, S) &DrawRowNoise<Format::D, Format::S>,
const TransKernel kTransZyamiZyami1Kernels[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_ROW_NOISE_MEMBER)};
// Both tables expand the same pair list, so an index names the same pair in each.
const TransWalk kTransZyamiZyami1Walks[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_ROW_NOISE_WALK)};
#undef VOST_ROW_NOISE_MEMBER
#undef VOST_ROW_NOISE_WALK

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
