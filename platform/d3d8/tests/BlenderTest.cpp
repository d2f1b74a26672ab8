#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d8/Blender.h"

namespace vost::d3d8 {
namespace {

// A run of pixels blends to the same bits as each pixel on its own, for the additive stem's
// state and source over (which have loops of their own) and a few neighbours that take the
// general loop. Sources come in runs of opaque pixels, of translucent ones and mixed.
TEST(BlenderTest, SpanMatchesPixelBlend) {
  struct Case {
    const char* name;
    DWORD source, destination, op, writeMask;
    uint32_t alphaOr;
  };
  const Case cases[] = {
      {"additive", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xF, 0},
      {"additive, colour only", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x7, 0},
      {"additive, opaque target", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xF, 0xFF000000u},
      {"source colour, subtract", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xF, 0},
      {"one, one", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xF, 0},
      {"source colour, source alpha", D3DBLEND_SRCCOLOR, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 0xF, 0},
      {"source over", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xF, 0},
      {"source over, colour only", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x7, 0},
      {"source over, opaque target", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xF, 0xFF000000u},
      {"source over, subtracted", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_REVSUBTRACT, 0xF, 0},
  };
  std::mt19937 random(20261213);
  for (const Case& c : cases) {
    DrawState state;
    state.blend = true;
    state.srcBlend = c.source;
    state.destBlend = c.destination;
    state.blendOp = c.op;
    state.colorWriteMask = c.writeMask;
    state.target.alphaOr = c.alphaOr;
    constexpr int kCount = 1031;  // groups of four and a tail
    std::vector<uint32_t> source(kCount), destination(kCount);
    for (int i = 0; i < kCount; ++i) {
      // Runs of eight: opaque, translucent, opaque but for one.
      const int run = i / 8 % 3;
      source[i] = uint32_t(random()) | (run == 0 || (run == 2 && i % 8 != 5) ? 0xFF000000u : 0);
      destination[i] = uint32_t(random());
    }
    source[0] = 0xFFFFFFFFu;  // saturates
    destination[0] = 0xFFFFFFFFu;
    std::vector<uint32_t> blended = destination;
    BlendSpan(state, source.data(), blended.data(), kCount);
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(BlendPixel(state, source[i], destination[i]), blended[i]) << c.name << " pixel " << i;
  }
}

}  // namespace
}  // namespace vost::d3d8
