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

// The source pixel that target pixel `index` of `targetSize` takes: the one under its centre.
inline int SourceIndexOf(int index, int sourceSize, int targetSize) {
  return static_cast<int>((int64_t(index) * 2 + 1) * sourceSize / (int64_t(targetSize) * 2));
}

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

  std::vector<int> m_Columns;
  int m_SourceWidth = 0;
  bool m_KeepShape = false;
  std::vector<uint32_t> m_Converted;
};

}  // namespace vost::user
