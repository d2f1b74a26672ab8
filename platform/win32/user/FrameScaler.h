// Puts a finished X8R8G8B8 frame into a window's own picture, the SDL surface the window system
// shows without a renderer, at whatever size the window has.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vost::user {

// 32-bit pixels, rows top to bottom `pitch` bytes apart.
struct PixelRows {
  const void* pixels;
  int width;
  int height;
  int pitch;
};

// Rows [top, bottom) of a picture.
struct RowSpan {
  int top;
  int bottom;
};

// The source pixel that target pixel `index` of `targetSize` takes where the frame is not made
// smaller: the one under its centre.
inline int SourceIndexOf(int index, int sourceSize, int targetSize) {
  return static_cast<int>((int64_t(index) * 2 + 1) * sourceSize / (int64_t(targetSize) * 2));
}

// The source pixels [first, end) target pixel `index` of `targetSize` covers: where the frame is
// made smaller, every one under its area, so that a line one pixel thin still shows; else the
// one under its centre.
inline RowSpan SourceSpanOf(int index, int sourceSize, int targetSize) {
  if (targetSize >= sourceSize) {
    const int under = SourceIndexOf(index, sourceSize, targetSize);
    return {under, under + 1};
  }
  return {static_cast<int>(int64_t(index) * sourceSize / targetSize),
          static_cast<int>((int64_t(index + 1) * sourceSize + targetSize - 1) / targetSize)};
}

// How each target pixel of one axis is made of source pixels: up to `stride` of them from
// `first`, each with a weight out of 256 (the part of the target pixel's area it covers).
struct AxisTaps {
  int sourceSize = 0, targetSize = 0, stride = 0;
  std::vector<int> first, count;
  std::vector<uint16_t> weights;  // `stride` a target pixel, 0 past its last
  void Make(int source, int target);
};

// One a window: it keeps the column table and the buffer of the last frame size between frames,
// so a frame allocates nothing.
class FrameScaler {
 public:
  // Copies `source` into `target`, scaled to fill it, or where the shape is kept into Placement
  // with black around it; a target of another pixel format gets the frame converted by SDL. False
  // when SDL cannot convert to it.
  bool CopyTo(const PixelRows& source, SDL_Surface* target) { return CopyTo(source, target, {0, target->h}); }
  // The same for the target's rows `rows` only (all of them where the frame does not fill it).
  bool CopyTo(const PixelRows& source, SDL_Surface* target, const RowSpan& rows);
  // Whether frames keep their shape, standing in the middle of a target of another shape.
  void KeepShape(bool keep) { m_KeepShape = keep; }
  // Where a frame of `sourceWidth` x `sourceHeight` stands in a target of `width` x `height`: the
  // whole target, or the largest rectangle of the frame's shape in its middle.
  SDL_Rect Placement(int sourceWidth, int sourceHeight, int width, int height) const;
  // Copies `source` into X8R8G8B8 rows of `width` x `height` at `target`, `pitch` bytes apart;
  // only target rows `rows` where given.
  void Scale(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows);
  void Scale(const PixelRows& source, void* target, int width, int height, int pitch) {
    Scale(source, target, width, height, pitch, {0, height});
  }
  // The target rows of a picture `height` rows high that take source rows `from`.
  static RowSpan TargetRows(const PixelRows& source, int height, const RowSpan& from);

 private:
  const std::vector<int>& Columns(int sourceWidth, int targetWidth);

  // Scales `source` into the picture at `target`, black around where it does not fill it.
  void Place(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows);
  // Scale where either axis gets smaller: each target pixel the average of the area it covers.
  void Shrink(const PixelRows& source, void* target, int width, int height, int pitch, RowSpan rows);
  // Source row `row` made `m_Across.targetSize` wide, as two lanes of 32 bits a pixel (blue and
  // red, green and the fourth byte), each out of 256 times the byte: kept for the next target row.
  const uint64_t* AcrossRow(const PixelRows& source, int row);

  std::vector<int> m_Columns;
  int m_SourceWidth = 0;
  AxisTaps m_Across, m_Down;
  std::vector<uint64_t> m_AcrossRows;  // `m_Down.stride + 1` rows of 2 x target width lanes
  std::vector<int> m_AcrossRowOf;      // the source row each holds, -1 none
  std::vector<const uint64_t*> m_Taps;  // the rows made across that one target row takes
  bool m_KeepShape = false;
  std::vector<uint32_t> m_Converted;
};

}  // namespace vost::user
