// The window's own picture, lent to the device for a frame: the frame's rows go straight into what
// the window system shows instead of into the front buffer, which the window would copy from.
#pragma once

#include <vector>

#include "platform/d3d8/FrontBuffer.h"
#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

// The front buffer lags behind the frames written into a lent picture until it reads them back,
// which it does before it is read or written itself.
class LentPicture {
 public:
  LentPicture() = default;
  LentPicture(const LentPicture&) = delete;
  LentPicture& operator=(const LentPicture&) = delete;
  ~LentPicture() { Forget(); }

  // Borrows `window`'s picture for a frame of `width` x `height` that changes only some rows of
  // the one last shown there from `shownFrom`; false where the window does not lend it now.
  bool Borrow(HWND window, UINT width, UINT height, const void* shownFrom);
  bool Borrowed() const { return m_Rows.first != nullptr; }
  FrontRows Rows() const { return m_Rows; }
  // Hands the borrowed picture back to be shown with its runs of rows `written` (top, bottom
  // pairs): the ticket of the showing. Later frames name ShownFrom() as the one last shown.
  unsigned long long Show(const std::vector<int>& written, BOOL waitVSync);
  const void* ShownFrom() const { return m_ShownFrom; }
  int Shows() const { return m_Shows; }
  // Brings `front` level with the frames written into the window's picture (nothing when none).
  void ReadBack(FrontBuffer& front);
  // Drops the frames written into the window's picture (the front buffer starts anew).
  void Forget();

 private:
  HWND m_Window = nullptr;  // borrowed from, or holding frames `front` lacks
  UINT m_Width = 0, m_Height = 0;
  FrontRows m_Rows{nullptr, 0};
  const void* m_ShownFrom = nullptr;
  bool m_Ahead = false;  // the window's picture holds frames the front buffer lacks
  int m_Shows = 0;
};

}  // namespace vost::d3d8
