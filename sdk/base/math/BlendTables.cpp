#include "sdk/base/math/BlendTables.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

uint8_t AlphaProductTable[256][256];

void BuildBlendTables() {
  for (unsigned x = 0; x < 256; ++x) {
    for (unsigned y = 0; y < 256; ++y) AlphaProductTable[x][y] = static_cast<uint8_t>(x * y / 255);
  }
}

namespace {
// Built before main as well: a program that draws without the application initializer (the demo
// data generator, a tool writing pictures before its window opens) would otherwise blend with
// zero products, and an outlined or shadowed text, composed by blending, came out empty.
[[maybe_unused]] const bool kTablesBuiltBeforeMain = (BuildBlendTables(), true);
}  // namespace

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
