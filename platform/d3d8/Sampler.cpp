/*
 * Turns a position snapped to 1/256 texel into one colour of a stage's texture, taking the nearest
 * texel or blending the four around it, with addressing applied wherever a texel falls outside.
 */
#include "platform/d3d8/Sampler.h"

namespace vost::d3d8 {

uint32_t SampleAt(const StageState& stage, int32_t texelX, int32_t texelY) {
  const TexelView& view = stage.texture;
  if (!stage.Linear()) {
    // Adding 128, half a texel, makes the shift round to nearest: 384 (texel 1.5) gives 512 >> 8 =
    // 2.
    const int x = AddressTexel((texelX + 128) >> kSubTexelBits, view.width, stage.addressU);
    const int y = AddressTexel((texelY + 128) >> kSubTexelBits, view.height, stage.addressV);
    return view.At(x, y);
  }
  // The shift floors negatives too: -64 gives x0 = -1 and fx = 192.
  const int x0 = texelX >> kSubTexelBits, y0 = texelY >> kSubTexelBits;
  const uint32_t fx = uint32_t(texelX) & 255u, fy = uint32_t(texelY) & 255u;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < view.width && y0 + 1 < view.height) {  // no addressing needed
    const uint32_t* row = view.texels + size_t(y0) * size_t(view.pitch) + size_t(x0);
    const uint32_t* next = row + view.pitch;
    const uint32_t o = view.alphaOr;
    return BilinearMix(row[0] | o, row[1] | o, next[0] | o, next[1] | o, fx, fy);
  }
  const int xa = AddressTexel(x0, view.width, stage.addressU);
  const int xb = AddressTexel(x0 + 1, view.width, stage.addressU);
  const int ya = AddressTexel(y0, view.height, stage.addressV);
  const int yb = AddressTexel(y0 + 1, view.height, stage.addressV);
  return BilinearMix(view.At(xa, ya), view.At(xb, ya), view.At(xa, yb), view.At(xb, yb), fx, fy);
}

}  // namespace vost::d3d8
