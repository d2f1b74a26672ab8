#pragma once

#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Products of two 8-bit values scaled back to 8 bits: entry [x][y] = x * y / 255 truncated.
// Every alpha and channel product of the software kernels is one lookup here.
struct AlphaProductRows {
  uint8_t rows[256][256];
};
extern AlphaProductRows g_AlphaProducts;
// The table itself, read without an indirection (the reference is resolved when compiled).
inline constexpr auto& AlphaProductTable = g_AlphaProducts.rows;

// Fills the shared blend tables. They hold their values from the program's start (compiled in),
// so every program has them; the application initializer calls it at start-up, which writes the
// same values.
void BuildBlendTables();

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
