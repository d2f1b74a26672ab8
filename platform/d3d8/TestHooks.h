// What tests (and the window layer) can do to a device beyond the Direct3D calls: lose it,
// make its next Reset fail, and record the calls made on it.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/D3D8.h"

// The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST, or with `resettable`
// D3DERR_DEVICENOTRESET at once.
void VostD3D8LoseDevice(IDirect3DDevice8* device, BOOL resettable);
// A lost device becomes resettable (D3DERR_DEVICENOTRESET), as when the window is back.
void VostD3D8AllowReset(IDirect3DDevice8* device);
// The next Reset fails with D3DERR_INVALIDCALL and the device stays lost.
void VostD3D8FailNextReset(IDirect3DDevice8* device);

struct VostD3D8Call {
  std::string name;             // the method, e.g. "SetRenderState"
  std::vector<DWORD> args;      // its integer arguments in order
  std::vector<float> floats;    // matrices, viewport depth range
  std::vector<BYTE> vertices;   // the vertex data of a draw
};

void VostD3D8StartRecording(IDirect3DDevice8* device);
// The calls recorded since recording started (empty when it never did).
std::vector<VostD3D8Call> VostD3D8TakeRecording(IDirect3DDevice8* device);
