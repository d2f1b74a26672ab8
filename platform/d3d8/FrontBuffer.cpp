/*
 * Keeps the presented pixels in one of two pictures and switches to the other when the window has
 * not yet taken the current one. A frame calls MakeWritable, writes its rows and reports them
 * through Wrote, which marks them as behind in the idle picture. The next switch copies just the
 * marked rows that the new frame will not write itself.
 */
#include "platform/d3d8/FrontBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/user/Present.h"

namespace vost::d3d8 {
namespace {

// Rows [top, bottom) inside the picture; none where a run lies outside it.
void MarkRows(std::vector<uint8_t>& rows, int top, int bottom, uint8_t mark) {
  const int height = int(rows.size());
  top = std::clamp(top, 0, height);
  // Clamping to top turns an inverted run such as [5, 3) into an empty one.
  bottom = std::clamp(bottom, top, height);
  std::fill(rows.begin() + top, rows.begin() + bottom, mark);
}

}  // namespace

FrontBuffer::~FrontBuffer() { WaitForWindow(); }

void FrontBuffer::WaitForWindow() {
  for (Picture& picture : m_Pictures) VostWaitForPresentTaken(picture.ticket);
}

void FrontBuffer::Reset(UINT width, UINT height) {
  WaitForWindow();
  m_Width = width;
  m_Height = height;
  m_Current = 0;
  m_Pictures[0].pixels.assign(size_t(width) * height, 0xFF000000u);
  m_Pictures[0].ticket = 0;
  m_Pictures[1] = {};
}

void FrontBuffer::MakeWritable(std::span<const std::pair<int, int>> rewritten) {
  Picture& current = m_Pictures[m_Current];
  if (VostPresentTaken(current.ticket)) return;
  Picture& other = m_Pictures[1 - m_Current];
  VostWaitForPresentTaken(other.ticket);
  if (other.pixels.empty()) {
    other.pixels = current.pixels;
  } else {
    BringLevel(other, rewritten);
  }
  // Outside the rewritten rows both pictures now agree, so the one given up starts with no row
  // behind; the frame's Wrote calls mark it again.
  current.behind.assign(m_Height, 0);
  m_Current = 1 - m_Current;
}

void FrontBuffer::BringLevel(Picture& other, std::span<const std::pair<int, int>> rewritten) const {
  for (const auto& [top, bottom] : rewritten) MarkRows(other.behind, top, bottom, 0);
  const uint32_t* from = m_Pictures[m_Current].pixels.data();
  // Runs of rows behind, one copy each.
  for (UINT top = 0; top < m_Height;) {
    if (!other.behind[top]) {
      ++top;
      continue;
    }
    UINT bottom = top + 1;
    while (bottom < m_Height && other.behind[bottom]) ++bottom;
    const size_t first = size_t(top) * m_Width, count = size_t(bottom - top) * m_Width;
    std::memcpy(other.pixels.data() + first, from + first, count * sizeof(uint32_t));
    top = bottom;
  }
}

void FrontBuffer::Wrote(int top, int bottom) {
  Picture& other = m_Pictures[1 - m_Current];
  // A second picture not made yet needs no marks, since it starts as a full copy.
  if (other.pixels.empty()) return;
  MarkRows(other.behind, top, bottom, 1);
}

}  // namespace vost::d3d8
