/*
 * Scales a 32-bit frame into a window's surface. CopyTo locks the surface and has Place draw
 * straight into it or, for another pixel format, into a buffer that SDL then converts. Place works
 * out the rectangle and blackens the rest, and Scale fills it: by picking the nearest pixel where
 * neither axis shrinks, else through Shrink, which averages across first and then down. Tables and
 * buffers are kept between calls and rebuilt when sizes change, so one scaler must not be used by
 * two threads at once.
 */
#include "platform/win32/user/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace vost::user {

const std::vector<int>& FrameScaler::Columns(int sourceWidth, int targetWidth) {
  // The table's own length stands for the target width it was made for. From 4 to 8 pixels it
  // holds 0,0,1,1,2,2,3,3. The reference stays good until the next call with other widths.
  if (m_SourceWidth != sourceWidth || m_Columns.size() != static_cast<size_t>(targetWidth)) {
    m_Columns.resize(static_cast<size_t>(targetWidth));
    for (int x = 0; x < targetWidth; ++x) m_Columns[size_t(x)] = SourceIndexOf(x, sourceWidth, targetWidth);
    m_SourceWidth = sourceWidth;
  }
  return m_Columns;
}

void AxisTaps::Make(int source, int target) {
  if (sourceSize == source && targetSize == target) return;
  sourceSize = source;
  targetSize = target;
  stride = 1;
  for (int i = 0; i < target; ++i) {
    const RowSpan span = SourceSpanOf(i, source, target);
    // A first pass finds the widest span, because the weights lie in one array with the same
    // stride for each target pixel. From 5 to 2 pixels the spans are [0,3) and [2,5), so the
    // stride is 3.
    stride = std::max(stride, span.bottom - span.top);
  }
  first.assign(size_t(target), 0);
  count.assign(size_t(target), 1);
  weights.assign(size_t(target) * size_t(stride), 0);
  for (int i = 0; i < target; ++i) {
    const RowSpan span = SourceSpanOf(i, source, target);
    first[size_t(i)] = span.top;
    count[size_t(i)] = span.bottom - span.top;
    uint16_t* weight = &weights[size_t(i) * size_t(stride)];
    // An axis that does not shrink still comes here when the other one does; it takes one source
    // pixel at full weight.
    if (target >= source) {
      weight[0] = 256;
      continue;
    }
    // In units where a source pixel is `target` wide and a target pixel `source` wide; the
    // rounding's rest goes to the largest part, so that the weights make 256 exactly.
    const int64_t from = int64_t(i) * source, to = from + source;
    int sum = 0, largest = 0;
    for (int k = 0; k < span.bottom - span.top; ++k) {
      const int64_t left = std::max(from, int64_t(span.top + k) * target);
      const int64_t right = std::min(to, int64_t(span.top + k + 1) * target);
      weight[k] = uint16_t((std::max<int64_t>(right - left, 0) * 256 + source / 2) / source);
      sum += weight[k];
      if (weight[k] > weight[largest]) largest = k;
    }
    // From 5 to 2, the first target pixel gets 102, 102 and 51, together 255; the missing 1 goes
    // to the first of them, making 103. Without an exact 256 a plain area would change its
    // brightness.
    weight[largest] = uint16_t(weight[largest] + 256 - sum);
  }
}

// Rows of the same width are copied whole; a target row taking the same source row as the row
// above it copies that row instead of gathering again.
RowSpan FrameScaler::TargetRows(const PixelRows& source, int height, const RowSpan& from) {
  // Target rows take source rows in order: the first whose rows reach into `from`, and the first
  // after that starts past it.
  int top = 0;
  while (top < height && SourceSpanOf(top, source.height, height).bottom <= from.top) ++top;
  // From 4 to 8 rows, source row [1,2) gives target rows [2,4). From 5 to 2, source row 2 lies
  // under both target rows, and both are returned.
  int bottom = top;
  while (bottom < height && SourceSpanOf(bottom, source.height, height).top < from.bottom) ++bottom;
  return {top, bottom};
}

const uint64_t* FrameScaler::AcrossRow(const PixelRows& source, int row) {
  // A target row takes at most `stride` neighbouring source rows and there is one slot more than
  // that, so the rows it needs never share a slot. A returned pointer holds until a later row
  // takes over its slot.
  const size_t width = size_t(m_Across.targetSize), slot = size_t(row % int(m_AcrossRowOf.size()));
  uint64_t* out = &m_AcrossRows[slot * 2 * width];
  if (m_AcrossRowOf[slot] == row) return out;
  m_AcrossRowOf[slot] = row;
  const auto* in =
      reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source.pixels) + size_t(row) * size_t(source.pitch));
  const size_t stride = size_t(m_Across.stride);
  for (size_t x = 0; x < width; ++x) {
    const uint32_t* from = in + m_Across.first[x];
    const uint16_t* weight = &m_Across.weights[x * stride];
    uint64_t blueRed = 0, greenTop = 0;
    for (int k = 0; k < m_Across.count[x]; ++k) {
      const uint64_t c = from[k];
      // Two bytes are summed in one multiplication, 32 bits apart. As the weights make 256, a lane
      // reaches at most 255 * 256 = 65280 and cannot spill into its neighbour.
      blueRed += weight[k] * ((c & 0xFF) | (c & 0xFF0000) << 16);
      greenTop += weight[k] * ((c >> 8 & 0xFF) | (c & 0xFF000000) << 8);
    }
    out[2 * x] = blueRed;
    out[2 * x + 1] = greenTop;
  }
  return out;
}

void FrameScaler::Shrink(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows) {
  m_Across.Make(source.width, width);
  m_Down.Make(source.height, height);
  const size_t rowsKept = size_t(m_Down.stride) + 1;
  if (m_AcrossRows.size() != rowsKept * 2 * size_t(width)) m_AcrossRows.assign(rowsKept * 2 * size_t(width), 0);
  // A new frame: no row made across is of it yet.
  m_AcrossRowOf.assign(rowsKept, -1);
  // Half of the last step's 65536, so that it rounds.
  constexpr uint64_t kHalf = 0x0000800000008000ULL;
  m_Taps.resize(size_t(m_Down.stride));
  for (int y = std::max(rows.top, 0); y < std::min(rows.bottom, height); ++y) {
    const uint16_t* weight = &m_Down.weights[size_t(y) * size_t(m_Down.stride)];
    const int taps = m_Down.count[size_t(y)];
    // Going down the target, neighbouring rows often share a source row; AcrossRow then returns
    // the one it already made.
    for (int k = 0; k < taps; ++k) m_Taps[size_t(k)] = AcrossRow(source, m_Down.first[size_t(y)] + k);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + size_t(y) * size_t(pitch));
    for (size_t x = 0; x < size_t(width); ++x) {
      // Both passes together weigh 256 * 256 = 65536, so the byte stands 16 bits up in its lane.
      // Two rows of 100 and 101 at equal weight give 100.5, and the added half makes it 101.
      uint64_t blueRed = kHalf, greenTop = kHalf;
      for (int k = 0; k < taps; ++k) {
        blueRed += weight[k] * m_Taps[size_t(k)][2 * x];
        greenTop += weight[k] * m_Taps[size_t(k)][2 * x + 1];
      }
      out[x] = uint32_t((blueRed >> 16 & 0xFF) | (greenTop >> 16 & 0xFF) << 8 | (blueRed >> 48 & 0xFF) << 16 |
                        (greenTop >> 48 & 0xFF) << 24);
    }
  }
}

void FrameScaler::Scale(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows) {
  // One smaller axis is enough: picking single pixels there would drop thin lines.
  if (width < source.width || height < source.height) return Shrink(source, target, width, height, pitch, rows);
  const auto* from = static_cast<const uint8_t*>(source.pixels);
  auto* to = static_cast<uint8_t*>(target);
  const size_t rowBytes = size_t(width) * 4;
  const bool sameWidth = source.width == width;
  const int* columns = sameWidth ? nullptr : Columns(source.width, width).data();
  int previous = -1;
  for (int y = std::max(rows.top, 0); y < std::min(rows.bottom, height); ++y) {
    const int sourceRow = SourceIndexOf(y, source.height, height);
    auto* row = reinterpret_cast<uint32_t*>(to + size_t(y) * size_t(pitch));
    // `previous` starts at -1, so the first row drawn comes from the source. The row above is
    // copied only after this call has written it, even when `rows` starts in the middle of the
    // picture.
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
  // An empty source also takes this way out, which keeps the divisions below from dividing by
  // zero.
  if (!m_KeepShape || sourceWidth <= 0 || sourceHeight <= 0) return SDL_Rect{0, 0, width, height};
  // The side that limits the scale takes the whole target; the other is scaled in proportion.
  if (int64_t(width) * sourceHeight <= int64_t(height) * sourceWidth) {
    const int shown = int(int64_t(width) * sourceHeight / sourceWidth);
    return SDL_Rect{0, (height - shown) / 2, width, shown};
  }
  // 640 x 480 in 1920 x 1080 is limited by the height: 1080 * 640 / 480 = 1440 wide, with (1920 -
  // 1440) / 2 = 240 black columns on the left.
  const int shown = int(int64_t(height) * sourceWidth / sourceHeight);
  return SDL_Rect{(width - shown) / 2, 0, shown, height};
}

void FrameScaler::Place(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows) {
  const SDL_Rect inside = Placement(source.width, source.height, width, height);
  if (inside.w == width && inside.h == height) {
    Scale(source, target, width, height, pitch, rows);
    return;
  }
  // From here the whole target is drawn and `rows` is not looked at; CopyTo passes the full height
  // in this case.
  auto* to = static_cast<uint8_t*>(target);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = to + size_t(y) * size_t(pitch);
    if (y < inside.y || y >= inside.y + inside.h) {
      std::memset(row, 0, size_t(width) * 4);
      continue;
    }
    // Beside the frame just the left and right strips are blackened, as Scale writes the pixels
    // between them.
    std::memset(row, 0, size_t(inside.x) * 4);
    std::memset(row + size_t(inside.x + inside.w) * 4, 0, size_t(width - inside.x - inside.w) * 4);
  }
  // The target pointer is moved to the rectangle's corner while the pitch stays that of the full
  // picture, so each row lands below the last.
  Scale(source, to + size_t(inside.y) * size_t(pitch) + size_t(inside.x) * 4, inside.w, inside.h, pitch);
}

bool FrameScaler::CopyTo(const PixelRows& source, SDL_Surface* target, const RowSpan& asked) {
  const SDL_Rect inside = Placement(source.width, source.height, target->w, target->h);
  // `asked` counts only where the frame fills the target. With borders the whole height is drawn
  // and, for a converted surface, the whole height converted.
  const RowSpan rows = inside.w == target->w && inside.h == target->h ? asked : RowSpan{0, target->h};
  if (rows.top >= rows.bottom) return true;
  if (SDL_LockSurface(target) != 0) return false;
  bool copied = true;
  // The window system's usual picture has the frame's own layout: no conversion.
  if (target->format->format == SDL_PIXELFORMAT_RGB888) {
    Place(source, target->pixels, target->w, target->h, target->pitch, rows);
  } else {
    // The buffer has the full target's size even for a few rows, so that row numbers mean the same
    // in it and in the surface. Just the rows drawn now are converted; the others may still hold
    // an earlier frame.
    m_Converted.resize(size_t(target->w) * size_t(target->h));
    const int pitch = target->w * 4;
    Place(source, m_Converted.data(), target->w, target->h, pitch, rows);
    copied = SDL_ConvertPixels(target->w, rows.bottom - rows.top, SDL_PIXELFORMAT_RGB888,
                               m_Converted.data() + size_t(rows.top) * size_t(target->w), pitch,
                               target->format->format,
                               static_cast<uint8_t*>(target->pixels) + size_t(rows.top) * size_t(target->pitch),
                               target->pitch) == 0;
  }
  // Reached after a failed conversion too, so the surface is not left locked when false is
  // returned.
  SDL_UnlockSurface(target);
  return copied;
}

}  // namespace vost::user
