/*
 * Instantiates the column noise walk for each destination and source format pair and exposes the
 * results as plain functions and tables. A kernel packs its parameters into one argument struct,
 * then hands that and its member's draws to the shared walk. The positioned writers and pixel
 * switches are separate entries that blend a single pixel from a caller's context. The tables are
 * built from the same pair list, so one index means the same pair in each.
 */
#include "sdk/graphics3d/transition/noise/ColumnNoiseKernels.h"

#include "sdk/graphics3d/transition/noise/NoiseWalks.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace {

// Declared but not defined: it serves only as a template argument that keeps this family's draws
// apart from those of other families on the same format pair.
struct ColumnNoiseFamily;

template <class D, class S>
bool ColumnNoiseKernel(const TransKernelArgs& args) {
  // The draws are looked up per family and pair, so two pairs do not share one instantiation.
  return DrawColumnNoise<D, S>(args, MemberDraws<ColumnNoiseFamily, D, S>());
}

// A pixel at a time, so the mode is taken at the pixel.
template <class D, class S>
void BlendPixelAt(PixelOpContext& context, BYTE opacity, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY) {
  BlendPixelAtInMode<D, S, Graphics2D::kModeOfContext>(context, opacity, dstX, dstY, srcX, srcY);
}

}  // namespace

#define VOST_DEFINE_COLUMN_NOISE_KERNEL(D, S)                                                                 \
  bool TransZyamiZyami2BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS) {                                          \
    return ColumnNoiseKernel<Format::D, Format::S>(VOST_TRANS_KERNEL_ARGS);                                    \
  }                                                                                                           \
  void TransZyamiZyami2BlendPixelAt_##D##_##S(PixelOpContext& ctx, BYTE opacity, int32_t dstX, int32_t dstY, \
                                              int32_t srcX, int32_t srcY) {                                   \
    BlendPixelAt<Format::D, Format::S>(ctx, opacity, dstX, dstY, srcX, srcY);                                  \
  }
VOST_TRANS_EACH_PAIR(VOST_DEFINE_COLUMN_NOISE_KERNEL)
#undef VOST_DEFINE_COLUMN_NOISE_KERNEL

#define VOST_DEFINE_COLUMN_NOISE_SWITCH(D, S)                                                 \
  void TransZyamiZyami2BlendPixel_##D##_##S(const PixelOpContext& ctx, BYTE opacity) {        \
    Graphics2D::BlendPixel<Format::D, Format::S>(&ctx, opacity, 0, 0);                        \
  }
VOST_TRANS_EACH_SWITCH_PAIR(VOST_DEFINE_COLUMN_NOISE_SWITCH)
#undef VOST_DEFINE_COLUMN_NOISE_SWITCH

#define VOST_COLUMN_NOISE_MEMBER(D, S) &TransZyamiZyami2BltBits_##D##_##S,
#define VOST_COLUMN_NOISE_WRITER(D, S) &TransZyamiZyami2BlendPixelAt_##D##_##S,
#define VOST_COLUMN_NOISE_WALK(D, S) &DrawColumnNoise<Format::D, Format::S>,
const TransKernel kTransZyamiZyami2Kernels[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_COLUMN_NOISE_MEMBER)};
// These entries bypass MemberDraws: the caller passes the draws itself, so a fixed sequence can
// replace the member's own generator.
const TransWalk kTransZyamiZyami2Walks[kTransKernelMemberCount] = {VOST_TRANS_EACH_PAIR(VOST_COLUMN_NOISE_WALK)};
const TransZyamiZyami2PixelWriter kTransZyamiZyami2PixelWriters[kTransKernelMemberCount] = {
    VOST_TRANS_EACH_PAIR(VOST_COLUMN_NOISE_WRITER)};
#undef VOST_COLUMN_NOISE_MEMBER
#undef VOST_COLUMN_NOISE_WRITER
#undef VOST_COLUMN_NOISE_WALK

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
