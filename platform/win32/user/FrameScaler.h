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

// The source pixel that target pixel `index` of `targetSize` takes: the one under its centre.
inline int SourceIndexOf(int index, int sourceSize, int targetSize) {
  return static_cast<int>((int64_t(index) * 2 + 1) * sourceSize / (int64_t(targetSize) * 2));
}

// One a window: it keeps the column table and the buffer of the last frame size between frames,
// so a frame allocates nothing.
class FrameScaler {
 public:
  // Copies `source` into `target`, scaled to fill it; a target of another pixel format gets the
  // frame converted by SDL. False when SDL cannot convert to it.
  bool CopyTo(const PixelRows& source, SDL_Surface* target);
  // Copies `source` into X8R8G8B8 rows of `width` x `height` at `target`, `pitch` bytes apart.
  void Scale(const PixelRows& source, void* target, int width, int height, int pitch);

 private:
  const std::vector<int>& Columns(int sourceWidth, int targetWidth);

  std::vector<int> m_Columns;
  int m_SourceWidth = 0;
  std::vector<uint32_t> m_Converted;
};

}  // namespace vost::user
