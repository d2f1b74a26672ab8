/*
 * Calls single-pixel blend functions, by name or as templates for a format pair, and compares the
 * stored bits with hand-worked values. Some calls take plain byte pointers; the switch functions
 * read rows, pitches and mode from a PixelOpContext that must be set up first. Argument order
 * differs between format pairs, so each call has to follow its own declaration.
 */
#include "sdk/graphics2d/kernels/BlendPixelNames.h"

#include "sdk/graphics2d/kernels/BlendPixel.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

class BlendPixelNamesTest : public KernelTest {};

TEST_F(BlendPixelNamesTest, ModeOperationsInBothArgumentOrders) {
  const BYTE white[3] = {0xFF, 0xFF, 0xFF};
  uint16_t r5g6b5 = 0;
  // White at opacity 128 over black gives 128 a channel: 128 >> 3 = 16 for red and blue, 128 >> 2
  // = 32 for green, packed as 0x8410.
  BlendPixelPlain_R5G6B5_R8G8B8(128, white, reinterpret_cast<BYTE*>(&r5g6b5));
  EXPECT_EQ(r5g6b5, 0x8410);

  const BYTE rgb[3] = {0x12, 0x34, 0x56};
  uint16_t a4r4g4b4 = 0;
  BlendPixelPlain_A4R4G4B4_R8G8B8(reinterpret_cast<BYTE*>(&a4r4g4b4), rgb, 255);
  EXPECT_EQ(a4r4g4b4, 0xF531);

  const uint16_t green = 0x07E0;
  // Green 0x07E0 reads as opaque 0xFC green, so the key with alpha 0 does not match and the pixel
  // is drawn: 0xFC >> 5 = 7, stored as 7 << 2 = 0x1C.
  const BYTE opaqueKey[4] = {0, 0xFC, 0, 0xFF}, clearKey[4] = {0, 0xFC, 0, 0};
  BYTE r3g3b2 = 0;
  BlendPixelColorKey_R3G3B2_R5G6B5(&r3g3b2, reinterpret_cast<const BYTE*>(&green), opaqueKey, 255);
  EXPECT_EQ(r3g3b2, 0);
  BlendPixelColorKey_R3G3B2_R5G6B5(&r3g3b2, reinterpret_cast<const BYTE*>(&green), clearKey, 255);
  EXPECT_EQ(r3g3b2, 0x1C);

  BYTE rgbDst[3] = {0, 0, 0}, coverage = 0;
  // Opacity 200 and alpha 100 combine to 200 + 100 - 255 = 45; over a plane byte of 0 the source
  // colour is taken whole.
  BlendPixelSrcDstAlpha_R8G8B8_R8G8B8(rgbDst, 200, 100, white, &coverage);
  EXPECT_EQ(coverage, 45);
  EXPECT_EQ(rgbDst[0], 0xFF);
  uint16_t x4 = 0x0123, x4Src = 0x0FFF;
  BYTE plane = 9;
  BlendPixelSrcDstAlpha_X4R4G4B4_X4R4G4B4(reinterpret_cast<BYTE*>(&x4), reinterpret_cast<const BYTE*>(&x4Src), 100,
                                          &plane, 100);
  EXPECT_EQ(x4, 0x0123);  // opacity max(0, 100 + 100 - 255) = 0
  EXPECT_EQ(plane, 9);
}

TEST_F(BlendPixelNamesTest, SwitchReadsTheIndicesAndIgnoresUnknownModes) {
  uint32_t dst[3] = {0, 0, 0}, src[3] = {0xFF111111, 0xFF222222, 0xFF333333};
  PixelOpContext context;
  SetupPixelOpContext(&context, reinterpret_cast<BYTE*>(dst), reinterpret_cast<const BYTE*>(src), nullptr, nullptr,
                      false, 0, 12, 12, 0, 0);
  // The source index comes first, then the destination's: pixel 2 goes to pixel 1.
  BlendPixel_X8R8G8B8_A8R8G8B8(&context, 255, 2, 1);
  EXPECT_EQ(dst[1], 0x00333333u);
  context.Mode = 5;
  BlendPixel_X8R8G8B8_A8R8G8B8(&context, 255, 0, 0);
  BlendPixel_A8R3G3B2_A8R8G8B8(255, &context, 0, 0);
  EXPECT_EQ(dst[0], 0u);
}

TEST_F(BlendPixelNamesTest, SkipTestsAndOwnAlpha) {
  const uint16_t source = 0x8F00;  // alpha nibble 8: weight 143
  uint16_t a4 = 0x8F00;
  const BYTE r8g8b8[3] = {0, 0, 0xF0};
  using Format::A4R4G4B4, Format::R8G8B8;
  EXPECT_TRUE((PixelEquals<A4R4G4B4, A4R4G4B4>(reinterpret_cast<BYTE*>(&a4), reinterpret_cast<const BYTE*>(&source))));
  EXPECT_TRUE((PixelDiffers<R8G8B8, A4R4G4B4>(r8g8b8, reinterpret_cast<const BYTE*>(&source))));  // alpha 255 vs 143
  BYTE black[3] = {0, 0, 0};
  // Red 0xF0 weighted by 143 over black is 240 * 143 / 255 = 134, or 0x86.
  BlendPixelOwnAlpha<R8G8B8, A4R4G4B4>(reinterpret_cast<const BYTE*>(&source), black);
  EXPECT_EQ(black[2], 0x86);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
