// The device's front buffer: the last presented frame in X8R8G8B8, which the window's display
// thread copies after Present has returned; or the frame before those written straight into the
// window's own picture (LentPicture), until it reads them back.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

// Rows of 32-bit pixels a frame's rows are written into, `stride` pixels apart.
struct FrontRows {
  uint32_t* first;
  size_t stride;
  uint32_t* Row(long y) const { return first + size_t(y) * stride; }
};

// Two pictures take turns so that the next frame need not wait for the window to copy the last:
// a frame's rows go into the current picture when the window is done with it, else into the
// other, first brought level with the current one. The second is made only when first needed (a
// window that keeps up never needs it).
class FrontBuffer {
 public:
  FrontBuffer() = default;
  FrontBuffer(const FrontBuffer&) = delete;
  FrontBuffer& operator=(const FrontBuffer&) = delete;
  // Waits until the window is done with both pictures.
  ~FrontBuffer();

  // Opaque black at the new size; waits as the destructor does.
  void Reset(UINT width, UINT height);
  UINT Width() const { return m_Width; }
  UINT Height() const { return m_Height; }
  // The current picture, rows top to bottom.
  const uint32_t* Pixels() const { return m_Pictures[m_Current].pixels.data(); }

  // Makes the current picture one the window no longer reads, before a frame writes into it (only
  // `rewritten`, runs of rows [first, second), are written whole; they are not brought level).
  void MakeWritable(std::span<const std::pair<int, int>> rewritten);
  // Row `y` of the current picture, for writing after MakeWritable.
  uint32_t* Row(UINT y) { return m_Pictures[m_Current].pixels.data() + size_t(y) * m_Width; }
  FrontRows Rows() { return {m_Pictures[m_Current].pixels.data(), m_Width}; }
  // Rows [top, bottom) of the current picture were written.
  void Wrote(int top, int bottom);
  // The current picture was handed to the window as `ticket` (VostQueuePresentToWindow's answer).
  void HandedOver(unsigned long long ticket) { m_Pictures[m_Current].ticket = ticket; }

 private:
  struct Picture {
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> behind;  // 1 for each row the other picture was written in since
    unsigned long long ticket = 0;  // of its last hand-over
  };
  void WaitForWindow();
  // The other picture made the current one's equal outside `rewritten`.
  void BringLevel(Picture& other, std::span<const std::pair<int, int>> rewritten) const;

  Picture m_Pictures[2];
  int m_Current = 0;
  UINT m_Width = 0, m_Height = 0;
};

}  // namespace vost::d3d8
