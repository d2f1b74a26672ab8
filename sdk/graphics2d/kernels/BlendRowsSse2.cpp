// The blend rows with SSE2.
#include "sdk/graphics2d/kernels/BlendRowBodies.h"
#include "sdk/graphics2d/kernels/Sse2Ops.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

const BlendRows& Sse2BlendRows() {
  static const BlendRows rows = MakeBlendRows<Sse2Ops>();
  return rows;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
