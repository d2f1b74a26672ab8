#include "platform/d3d8/FrontPresenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d8/SpanKernels.h"
#include "platform/win32/kernel/SystemApi.h"
#include "platform/win32/user/Present.h"

namespace vost::d3d8 {

void FrontPresenter::Reset(UINT width, UINT height, bool waitVSync) {
  m_Lent.Forget();
  m_Front.Reset(width, height);
  m_WaitsVSync = waitVSync;
  m_ShownTo = nullptr;
  m_Changed.clear();
}

bool FrontPresenter::Present(HWND window, PixelBuffer& back, const RECT& area, const FrameReuse::Frame& frame,
                             const DeferredBlend& fade) {
  // Where the window lends its own picture, the frame's rows go straight into it; a frame compared
  // with the kept one goes through the front buffer.
  const void* shownFrom = window == m_ShownTo ? m_ShownFrom : nullptr;
  if (!window || frame.verify || !m_Lent.Borrow(window, m_Front.Width(), m_Front.Height(), shownFrom))
    m_Lent.ReadBack(m_Front);
  bool differed = false;
  if (frame.copies) {
    const size_t frontSize = size_t(m_Front.Width()) * m_Front.Height();
    std::vector<uint32_t> kept;
    if (frame.verify) kept.assign(m_Front.Pixels(), m_Front.Pixels() + frontSize);
    CopyFrame(back, area, frame, fade);
    differed = frame.verify && !std::equal(kept.begin(), kept.end(), m_Front.Pixels());
  }
  if (window) Show(window);
  return differed;
}

void FrontPresenter::CopyFrame(PixelBuffer& back, const RECT& area, const FrameReuse::Frame& frame,
                               const DeferredBlend& fade) {
  std::vector<RECT> copies;
  for (const auto& [top, bottom] : frame.rows)
    copies.push_back({area.left, std::max(area.top, LONG(top)), area.right, std::min(area.bottom, LONG(bottom))});
  // Rows the copies write whole need not be brought level with the last frame first.
  std::vector<std::pair<int, int>> wholeRows;
  if (area.left == 0 && UINT(area.right) == m_Front.Width())
    for (const RECT& copy : copies) wholeRows.emplace_back(int(copy.top), int(copy.bottom));
  if (!m_Lent.Borrowed()) m_Front.MakeWritable(wholeRows);
  for (const RECT& copy : copies) CopyRows(back, copy, fade);
}

void FrontPresenter::CopyRows(PixelBuffer& back, const RECT& area, const DeferredBlend& fade) {
  if (area.top >= area.bottom) return;
  // Many copies without a window to show them (headless) become one run from the first to the last.
  constexpr size_t kMostRuns = 16;
  if (m_Changed.size() >= 2 * kMostRuns) {
    m_Changed = {std::min<int>(*std::min_element(m_Changed.begin(), m_Changed.end()), area.top),
                 std::max<int>(*std::max_element(m_Changed.begin(), m_Changed.end()), area.bottom)};
  } else {
    m_Changed.insert(m_Changed.end(), {int(area.top), int(area.bottom)});
  }
  const int width = int(area.right - area.left);
  const FrontRows to = m_Lent.Borrowed() ? m_Lent.Rows() : m_Front.Rows();
  // Every frame's rows go through here: one vector pass over the back buffer's own pixels.
  // A deferred blend's kernel sets the same alpha bits as the copy: its target is the back buffer.
  const TargetView from = back.Target();
  const SpanKernels& kernels = SpanKernelsFor(VostProcessorHasAvx2() != FALSE);
  for (LONG y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = from.Row(int(y)) + area.left;
    uint32_t* out = to.Row(y) + area.left;
    if (fade.Pending(int(y)))
      fade.BlendRow(int(y), int(area.left), width, row, out);
    else
      kernels.opaqueCopy(row, from.alphaOr, out, width);
  }
  if (!m_Lent.Borrowed()) m_Front.Wrote(int(area.top), int(area.bottom));
}

void FrontPresenter::Show(HWND window) {
  // Handed over without waiting for the window to show it: the front buffer keeps the picture as
  // it is until the window is done with it. The window still showing the front buffer's last
  // picture is given only the rows that changed.
  const BOOL vsync = m_WaitsVSync ? TRUE : FALSE;
  unsigned long long ticket;
  if (m_Lent.Borrowed()) {
    ticket = m_Lent.Show(m_Changed, vsync);
    m_ShownFrom = m_Lent.ShownFrom();
  } else {
    const int width = int(m_Front.Width()), height = int(m_Front.Height());
    const void* shownFrom = window == m_ShownTo ? m_ShownFrom : nullptr;
    ticket = VostQueuePresentToWindow(window, m_Front.Pixels(), width, height, width * 4, shownFrom, m_Changed.data(),
                                      int(m_Changed.size() / 2), vsync);
    m_Front.HandedOver(ticket);
    m_ShownFrom = m_Front.Pixels();
  }
  if (m_WaitsForWindow) VostWaitForPresentTaken(ticket);
  m_ShownTo = window;
  m_Changed.clear();
}

void FrontPresenter::CopyTo(PixelBuffer& target) {
  m_Lent.ReadBack(m_Front);
  const size_t rowBytes = size_t(m_Front.Width()) * 4;
  for (UINT y = 0; y < m_Front.Height(); ++y)
    std::memcpy(target.Row(y), m_Front.Pixels() + size_t(y) * m_Front.Width(), rowBytes);
}

}  // namespace vost::d3d8
