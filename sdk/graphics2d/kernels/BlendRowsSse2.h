#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// The per-pixel Plain rule (SrcAlpha with a mask row, ColorKey with a key) of A8R8G8B8 onto X8R8G8B8 or R5G6B5, four pixels
// at a time with the exact table arithmetic; each returns how many leading pixels of the row it
// blended (the rest are left to the per-pixel path). The results equal the per-pixel operations bit
// for bit.
int BlendRowArgbOverXrgb(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width,
                         BYTE opacity);
int BlendRowArgbOverR5G6B5(BYTE* dst, const BYTE* src, const BYTE* mask, const DWORD* colorKey, int width,
                           BYTE opacity);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
