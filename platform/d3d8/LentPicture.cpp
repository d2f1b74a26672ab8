/*
 * Lets a frame be written into pixels borrowed from the window, then handed back by Show. From
 * then on the front buffer is out of date, until ReadBack copies the window's picture into it or
 * Forget gives those frames up.
 */
#include "platform/d3d8/LentPicture.h"

#include "platform/win32/user/Present.h"

namespace vost::d3d8 {

bool LentPicture::Borrow(HWND window, UINT width, UINT height, const void* shownFrom) {
  int pitch = 0;
  void* pixels = VostBorrowWindowPixels(window, int(width), int(height), shownFrom, &pitch);
  if (!pixels) return false;
  // Set only on success, because a refused borrow must leave the window and size that a later
  // ReadBack uses.
  m_Window = window;
  m_Width = width;
  m_Height = height;
  m_Rows = {static_cast<uint32_t*>(pixels), size_t(pitch) / 4};
  return true;
}

unsigned long long LentPicture::Show(const std::vector<int>& written, BOOL waitVSync) {
  m_ShownFrom = m_Rows.first;
  m_Rows = {nullptr, 0};
  m_Ahead = true;
  ++m_Shows;
  return VostShowBorrowedWindowPixels(m_Window, int(m_Width), int(m_Height), written.data(), int(written.size() / 2),
                                      waitVSync);
}

void LentPicture::ReadBack(FrontBuffer& front) {
  if (!m_Ahead) return;
  if (front.Width() != m_Width || front.Height() != m_Height) return Forget();
  m_Ahead = false;
  // Naming every row as rewritten spares MakeWritable copying rows that the read-back replaces
  // anyway.
  const std::pair<int, int> whole[] = {{0, int(m_Height)}};
  front.MakeWritable(whole);
  VostReadBackWindowPixels(m_Window, front.Rows().first, int(m_Width), int(m_Height), int(m_Width * 4));
  front.Wrote(0, int(m_Height));
}

void LentPicture::Forget() {
  if (m_Ahead) VostReadBackWindowPixels(m_Window, nullptr, 0, 0, 0);
  m_Ahead = false;
}

}  // namespace vost::d3d8
