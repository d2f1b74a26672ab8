// The menus' screen: the application window's client area, drawn on a 1280-wide design grid
// under one uniform scale.
#pragma once

#include "platform/d3d8/D3D8Types.h"
#include "platform/win32/Windows.h"

// The cursor of a button that must not see the real one.
inline constexpr int kOffScreenCursor = -9999;

// The client size of the calling thread's application window; (0, 0) without one.
SIZE GetMenuClientSize();
// The menus' drawing scale: client width / 1280.
float GetMenuScale();
// A design length on screen, truncated toward zero.
inline int ScaleToPixels(float design, float scale) { return static_cast<int>(design * scale); }
// A picture at a design position of the 1280-wide screen: scaled by s, then moved to the
// position times s.
D3DMATRIX DesignPlacement(float x, float y, float s);
// The colour a picture is drawn in unchanged.
inline constexpr D3DCOLOR kOpaque = 0xFFFFFFFF;
// A rectangle of the colour (alpha-blended) over the current device's whole back buffer.
void FillBackBuffer(D3DCOLOR color);
