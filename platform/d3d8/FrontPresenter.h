// A presented frame's way from the back buffer to the window: the rows a frame changed copied to
// the front buffer (FrontBuffer), or straight into the window's own picture where the window lends
// it (LentPicture), and handed to the window's display thread without waiting for it to show them.
// The window still showing the last frame given to it is told only the rows changed since.
#pragma once

#include <vector>

#include "platform/d3d8/DeferredBlend.h"
#include "platform/d3d8/DeviceProfile.h"
#include "platform/d3d8/FrameReuse.h"
#include "platform/d3d8/FrontBuffer.h"
#include "platform/d3d8/LentPicture.h"
#include "platform/d3d8/Surface.h"
#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

class FrontPresenter {
 public:
  // With one processor the display thread can show a frame only while the presenting thread
  // waits: `waitsForWindow` makes each present wait for it at once, while the frame is still in
  // the processor's cache.
  explicit FrontPresenter(bool waitsForWindow = AvailableProcessors() == 1) : m_WaitsForWindow(waitsForWindow) {}

  // A front buffer of `width` x `height` in opaque black, shown as the next frame to any window;
  // frames are shown at the display's refresh with `waitVSync`. Waits until the window is done with
  // the last one.
  void Reset(UINT width, UINT height, bool waitVSync);
  UINT Width() const { return m_Front.Width(); }
  UINT Height() const { return m_Front.Height(); }

  // The frame `frame` says FrameReuse drew of `area` of the 32-bit back buffer `back`: its rows
  // copied to the front (`fade`'s rows still pending blended on their way), then shown in
  // `window`; without one (headless) the frame stays in memory. Answers whether the front buffer,
  // verifying, came out other than the kept frame had left it.
  bool Present(HWND window, PixelBuffer& back, const RECT& area, const FrameReuse::Frame& frame,
               const DeferredBlend& fade);
  // The last frame presented, into `target`'s top-left Width() x Height() pixels (32-bit).
  void CopyTo(PixelBuffer& target);

  int FramesWrittenIntoWindows() const { return m_Lent.Shows(); }

 private:
  // The back buffer's rows of `area` that `frame` copies, to the front buffer or the lent picture.
  void CopyFrame(PixelBuffer& back, const RECT& area, const FrameReuse::Frame& frame, const DeferredBlend& fade);
  void CopyRows(PixelBuffer& back, const RECT& area, const DeferredBlend& fade);
  // Hands the front buffer's picture (or the lent one) to `window`.
  void Show(HWND window);

  const bool m_WaitsForWindow;
  bool m_WaitsVSync = false;
  FrontBuffer m_Front;
  LentPicture m_Lent;  // the window's picture, lent for the frame being presented
  // The window the front buffer last went to, the picture it went from, and the runs of rows of
  // the front buffer changed since (top and bottom, in pairs).
  HWND m_ShownTo = nullptr;
  const void* m_ShownFrom = nullptr;
  std::vector<int> m_Changed;
};

}  // namespace vost::d3d8
