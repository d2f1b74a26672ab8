#pragma once

#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Products of two 8-bit values scaled back to 8 bits: entry [x][y] = x * y / 255 truncated.
// Every alpha and channel product of the software kernels is one lookup here.
extern uint8_t AlphaProductTable[256][256];

// Fills the shared blend tables. They are filled before main too, so every program has them;
// the application initializer calls it again at start-up, which writes the same values.
void BuildBlendTables();

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
