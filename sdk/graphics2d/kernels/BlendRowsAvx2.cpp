// The blend rows with AVX2: eight pixels a step. This file alone is compiled for AVX2.
#include "sdk/graphics2d/kernels/Avx2Ops.h"
#include "sdk/graphics2d/kernels/BlendRowBodies.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

const BlendRows& Avx2BlendRows() {
  static const BlendRows rows = MakeBlendRows<Avx2Ops>();
  return rows;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
