// What tests (and the window layer) can do to a device beyond the Direct3D calls: lose it,
// make its next Reset fail, record the calls made on it; refuse Direct3D itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"

namespace vost::d3d8 {

// The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST, or with `resettable`
// D3DERR_DEVICENOTRESET at once.
void LoseDevice(IDirect3DDevice8* device, BOOL resettable);
// A lost device becomes resettable (D3DERR_DEVICENOTRESET), as when the window is back.
void AllowReset(IDirect3DDevice8* device);
// The next Reset fails with D3DERR_INVALIDCALL and the device stays lost.
void FailNextReset(IDirect3DDevice8* device);

// The next `count` Direct3DCreate8 calls fail, as on a machine whose driver refuses Direct3D.
void RefuseDirect3DCreation(int count);
// Direct3D objects made so far in the process (Direct3DCreate8 calls that succeeded).
int Direct3DCreations();
// Bytes of new surface and texture memory cleared so far in the process (a fresh level reads as
// zero; its clearing waits for its first use).
int64_t ClearedNewPixelBytes();
// Scans of a texture's texels for their opaque part made so far in the process, at a draw that
// needed it (texels told filled before a texture took them bring theirs along).
int64_t OpaqueExtentScans();

struct RecordedCall {
  std::string name;             // the method, e.g. "SetRenderState"
  std::vector<DWORD> args;      // its integer arguments in order
  std::vector<float> floats;    // matrices, viewport depth range
  std::vector<BYTE> vertices;   // the vertex data of a draw
};

// Frames the device recognised as drawing what the frame before drew, and of those (with the
// profile's FrameShortcut::kVerify, which draws them anyway) the ones whose drawing differed
// from the kept frame.
struct FrameShortcutCount {
  int repeated = 0;
  int differing = 0;
  int partial = 0;  // frames that drew only some rows anew, the back buffer holding the rest
  // Drawings into render targets other than the back buffer left out whole (the target held their
  // result already) or drawn only in some rows.
  int keptTargets = 0;
  int partialTargets = 0;
  // Frames whose last draw, a blend over the whole back buffer, went with the copy to the front
  // buffer (DeviceProfile::defersLastBlend), and such blends drawn into the back buffer later.
  int deferredBlends = 0;
  int resolvedBlends = 0;
};
FrameShortcutCount FrameShortcutCounts(IDirect3DDevice8* device);

// Flushes of the device's recorded draws whose raster threads started while draws were still
// being recorded.
int EarlyRasterStarts(IDirect3DDevice8* device);
// Flushes of the device's recorded draws drawn on its raster threads, started early or not.
int SharedRasterFlushes(IDirect3DDevice8* device);

// Presents whose rows went straight into the window's own picture, lent for them.
int FramesWrittenIntoWindows(IDirect3DDevice8* device);

void StartRecording(IDirect3DDevice8* device);
// The calls recorded since recording started (empty when it never did).
std::vector<RecordedCall> TakeRecording(IDirect3DDevice8* device);

}  // namespace vost::d3d8
