// A memory surface that counts its locks, can refuse them, and records the blit hooks it is told.
#pragma once

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"
#include "sdk/graphics2d/surface/DIB.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {

// Lets a test see how a transfer treats its surfaces: whether locks and unlocks balance, what
// happens when a lock is refused, and which rectangle is reported as written. The last values
// describe the latest call, while the counters add up over all calls.
class RecordingSurface : public CDIB {
 public:
  RecordingSurface(int w, int h, SurfaceFormat format, bool alpha = false, bool key = false) {
    Create(w, h, alpha, key, format, 0);
    locks = unlocks = 0;  // count only the transfers' own locks
  }
  // A refused lock is counted too, so after a refusal locks is expected to exceed unlocks.
  bool Lock() override {
    ++locks;
    return lockable;
  }
  void Unlock() override { ++unlocks; }
  void OnBlt(ISurface* source, int x, int y, const RECT& srcRect, const RECT& clip, int opacity, DWORD value,
             const RECT& w) override {
    ++blts;
    lastSource = source, lastX = x, lastY = y, lastOpacity = opacity, written = w;
    lastSrcRect = srcRect, lastClip = clip, lastValue = value;
  }
  // Only the count and the written rectangle are kept; the last values still describe the latest
  // OnBlt.
  void OnStretchBlt(ISurface*, const RECT&, const RECT&, const RECT&, int, DWORD, const RECT& w) override {
    ++stretches;
    written = w;
  }
  // Reads the memory without locking, so that looking at a result leaves the counters alone. The
  // coordinates are not checked.
  uint32_t Pixel(int x, int y) { return Reference::ReadPixel(GetFormat(), GetBits() + y * GetPitch() + x * Reference::BytesPerPixel(GetFormat())); }
  void SetPixelValue(int x, int y, uint32_t v) {
    Reference::WritePixel(GetFormat(), GetBits() + y * GetPitch() + x * Reference::BytesPerPixel(GetFormat()), v);
  }

  bool lockable = true;
  int locks = 0, unlocks = 0, blts = 0, stretches = 0, lastX = 0, lastY = 0, lastOpacity = 0;
  ISurface* lastSource = nullptr;
  // The -1 edges show that no hook has reported yet, which an empty rectangle at 0 could not.
  RECT written{-1, -1, -1, -1}, lastSrcRect{-1, -1, -1, -1}, lastClip{-1, -1, -1, -1};
  DWORD lastValue = 0;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
