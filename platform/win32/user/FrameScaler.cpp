#include "platform/win32/user/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace vost::user {

const std::vector<int>& FrameScaler::Columns(int sourceWidth, int targetWidth) {
  if (m_SourceWidth != sourceWidth || m_Columns.size() != static_cast<size_t>(targetWidth)) {
    m_Columns.resize(static_cast<size_t>(targetWidth));
    for (int x = 0; x < targetWidth; ++x) m_Columns[size_t(x)] = SourceIndexOf(x, sourceWidth, targetWidth);
    m_SourceWidth = sourceWidth;
  }
  return m_Columns;
}

// Rows of the same width are copied whole; a target row taking the same source row as the row
// above it copies that row instead of gathering again.
RowSpan FrameScaler::TargetRows(const PixelRows& source, int height, const RowSpan& from) {
  // Target rows take source rows in order: the first that takes one of `from`, and the first after.
  int top = 0;
  while (top < height && SourceIndexOf(top, source.height, height) < from.top) ++top;
  int bottom = top;
  while (bottom < height && SourceIndexOf(bottom, source.height, height) < from.bottom) ++bottom;
  return {top, bottom};
}

void FrameScaler::Scale(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows) {
  const auto* from = static_cast<const uint8_t*>(source.pixels);
  auto* to = static_cast<uint8_t*>(target);
  const size_t rowBytes = size_t(width) * 4;
  const bool sameWidth = source.width == width;
  const int* columns = sameWidth ? nullptr : Columns(source.width, width).data();
  int previous = -1;
  for (int y = std::max(rows.top, 0); y < std::min(rows.bottom, height); ++y) {
    const int sourceRow = SourceIndexOf(y, source.height, height);
    auto* row = reinterpret_cast<uint32_t*>(to + size_t(y) * size_t(pitch));
    if (sourceRow == previous) {
      std::memcpy(row, to + size_t(y - 1) * size_t(pitch), rowBytes);
      continue;
    }
    previous = sourceRow;
    const auto* in = reinterpret_cast<const uint32_t*>(from + size_t(sourceRow) * size_t(source.pitch));
    if (sameWidth) {
      std::memcpy(row, in, rowBytes);
      continue;
    }
    for (int x = 0; x < width; ++x) row[x] = in[columns[x]];
  }
}

SDL_Rect FrameScaler::Placement(int sourceWidth, int sourceHeight, int width, int height) const {
  if (!m_KeepShape || sourceWidth <= 0 || sourceHeight <= 0) return SDL_Rect{0, 0, width, height};
  // The side that limits the scale takes the whole target; the other is scaled in proportion.
  if (int64_t(width) * sourceHeight <= int64_t(height) * sourceWidth) {
    const int shown = int(int64_t(width) * sourceHeight / sourceWidth);
    return SDL_Rect{0, (height - shown) / 2, width, shown};
  }
  const int shown = int(int64_t(height) * sourceWidth / sourceHeight);
  return SDL_Rect{(width - shown) / 2, 0, shown, height};
}

void FrameScaler::Place(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows) {
  const SDL_Rect inside = Placement(source.width, source.height, width, height);
  if (inside.w == width && inside.h == height) {
    Scale(source, target, width, height, pitch, rows);
    return;
  }
  auto* to = static_cast<uint8_t*>(target);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = to + size_t(y) * size_t(pitch);
    if (y < inside.y || y >= inside.y + inside.h) {
      std::memset(row, 0, size_t(width) * 4);
      continue;
    }
    std::memset(row, 0, size_t(inside.x) * 4);
    std::memset(row + size_t(inside.x + inside.w) * 4, 0, size_t(width - inside.x - inside.w) * 4);
  }
  Scale(source, to + size_t(inside.y) * size_t(pitch) + size_t(inside.x) * 4, inside.w, inside.h, pitch);
}

bool FrameScaler::CopyTo(const PixelRows& source, SDL_Surface* target, const RowSpan& asked) {
  const SDL_Rect inside = Placement(source.width, source.height, target->w, target->h);
  const RowSpan rows = inside.w == target->w && inside.h == target->h ? asked : RowSpan{0, target->h};
  if (rows.top >= rows.bottom) return true;
  if (SDL_LockSurface(target) != 0) return false;
  bool copied = true;
  // The window system's usual picture has the frame's own layout: no conversion.
  if (target->format->format == SDL_PIXELFORMAT_RGB888) {
    Place(source, target->pixels, target->w, target->h, target->pitch, rows);
  } else {
    m_Converted.resize(size_t(target->w) * size_t(target->h));
    const int pitch = target->w * 4;
    Place(source, m_Converted.data(), target->w, target->h, pitch, rows);
    copied = SDL_ConvertPixels(target->w, rows.bottom - rows.top, SDL_PIXELFORMAT_RGB888,
                               m_Converted.data() + size_t(rows.top) * size_t(target->w), pitch,
                               target->format->format,
                               static_cast<uint8_t*>(target->pixels) + size_t(rows.top) * size_t(target->pitch),
                               target->pitch) == 0;
  }
  SDL_UnlockSurface(target);
  return copied;
}

}  // namespace vost::user
