#include "sdk/base/math/BlendTables.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

constexpr void FillAlphaProducts(AlphaProductRows& table) {
  for (unsigned x = 0; x < 256; ++x) {
    for (unsigned y = 0; y < 256; ++y) table.rows[x][y] = static_cast<uint8_t>(x * y / 255);
  }
}

constexpr AlphaProductRows AlphaProducts() {
  AlphaProductRows table{};
  FillAlphaProducts(table);
  return table;
}

}  // namespace

// Filled when compiled, not by code run before main: a program that draws without the application
// initializer (the demo data generator, a tool writing pictures before its window opens) blends with
// the right products (with zero products an outlined or shadowed text, composed by blending, came
// out empty), and a program that never blends starts without writing the table's 64 KiB.
constinit AlphaProductRows g_AlphaProducts = AlphaProducts();

void BuildBlendTables() { FillAlphaProducts(g_AlphaProducts); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
