// The simulated graphics card: what the caps report and what the device accepts. Chosen when
// the device is created; whole-program runs take it from the environment:
//   VOST_D3D8_PIXEL_SHADER   "none", "1.1", "1.4" (default "1.4")
//   VOST_D3D8_BLEND_STAGES   texture blend stages (default 8)
//   VOST_D3D8_MAX_TEXTURE    largest texture side (default 2048)
//   VOST_D3D8_SQUARE_ONLY    1: square textures only
//   VOST_D3D8_THREADS        rasterizer threads (default: the processors the process may run on)
//   VOST_D3D8_FRAME_SHORTCUT "on" (default), "off", "verify" (see FrameShortcut)
//   VOST_D3D8_DEFER_BLEND    0: a frame's last fade is drawn into the back buffer (see defersLastBlend)
// The texture memory figure is VostGetTextureMemoryBytes(), shared with DirectDraw; display modes
// come from the window layer's display.
// A number that is set but cannot be read (not a whole number from 0 up) keeps the default;
// UnreadEnvironmentNumber tells a program that refuses it.
#pragma once

#include "platform/d3d8/D3D8Types.h"

namespace vost::d3d8 {

// A frame that draws what the frame before drew, from the same pixels, is shown again without
// drawing: on; off: every frame is drawn; verify: such a frame is drawn and compared with the
// kept one (for tests, which read the counts with FrameShortcutCounts).
enum class FrameShortcut : DWORD { kOn, kOff, kVerify };

struct DeviceProfile {
  DWORD pixelShaderVersion;   // D3DPS_VERSION(1, 4), or 0 for none
  DWORD vertexShaderVersion;  // D3DVS_VERSION(1, 1), or 0 for none
  DWORD maxTextureBlendStages;
  DWORD maxTextureSize;
  BOOL squareOnly;
  BOOL powerOfTwoOnly;
  BOOL hardwareVertexProcessing;  // FALSE: creating with hardware vertex processing fails
  DWORD refusedDeviceTypes;       // bit (1 << D3DDEVTYPE_x): CreateDevice fails for that type
  DWORD refusedTextureFormats;    // bit (1 << (format - 20)) for formats 20-30 (textures and image surfaces)
  UINT windowWidth, windowHeight;  // client size taken when the back buffer size is 0 and there is no window
  UINT rasterThreads;              // 0: one per processor the creating thread may run on
  FrameShortcut frameShortcut;
  // A frame's last draw, when it blends a picture over the whole back buffer (a fade), is done on
  // the rows' way to the front buffer instead, and drawn into the back buffer only when something
  // needs it there: the pictures are the same.
  BOOL defersLastBlend;
};

// The processors the calling thread may run on (its affinity, as a launcher or container set it):
// raster threads beyond them only repeat each band's set-up and wait for a processor.
unsigned AvailableProcessors();

// The profile devices are created with now.
DeviceProfile GetProfile();
// Tests pin a profile; null returns to the environment's.
void SetProfile(const DeviceProfile* profile);
// The profile of a machine that does what this device really does.
DeviceProfile DefaultProfile();
// The text of the number variable `name` (VOST_D3D8_MAX_TEXTURE, ...) when it is set to one the
// profile does not read, which leaves the default in place; null when it is unset or read.
const char* UnreadEnvironmentNumber(const char* name);

}  // namespace vost::d3d8
