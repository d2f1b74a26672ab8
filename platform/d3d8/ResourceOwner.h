// What a resource (a surface, a texture, a vertex buffer) asks of the device that made it: to be
// counted in and out, and the recorded draws run before its pixels change or go. Resources reach
// their device through this alone.
#pragma once

#include <cstdint>

#include "platform/d3d8/D3D8.h"

namespace vost::d3d8 {

class PixelBuffer;

class ResourceOwner {
 public:
  // A resource of `pool` made (+1) or released (-1); a texture's bytes likewise.
  virtual void CountResource(D3DPOOL pool, int delta) = 0;
  virtual void CountTextureMemory(int64_t delta) = 0;
  // Before `pixels` change (a lock) or go away (a texture's): every recorded draw run, and every
  // draw that reads or writes them done.
  virtual void FlushBeforeChange(const PixelBuffer& pixels) = 0;
  // The device as GetDevice hands it out (the caller takes its own reference).
  virtual IDirect3DDevice8* Direct3DDevice() = 0;

 protected:
  ~ResourceOwner() = default;
};

}  // namespace vost::d3d8
