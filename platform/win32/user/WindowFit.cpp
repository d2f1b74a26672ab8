#include "platform/win32/user/WindowFit.h"

#include <algorithm>
#include <cstdint>

namespace vost::user {
namespace {

// Along one axis of the desktop: where it was asked, moved in where its frame (`before` and
// `after` it) would stand partly off the desktop.
int OnDesktop(int start, int size, int before, int after, int origin, int extent) {
  const int outer = before + size + after;
  if (outer >= extent) return origin + before;
  return std::clamp(start - before, origin, origin + extent - outer) + before;
}

}  // namespace

SDL_Rect ClientRoom(const SDL_Rect& usable, const FrameBorders& frame) {
  return SDL_Rect{usable.x + frame.left, usable.y + frame.top, std::max(1, usable.w - frame.left - frame.right),
                  std::max(1, usable.h - frame.top - frame.bottom)};
}

SDL_Point ShownSize(int width, int height, const SDL_Rect& room) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width <= room.w && height <= room.h) return SDL_Point{width, height};
  // The narrower of the two scales, so both sides fit.
  if (int64_t(room.w) * height <= int64_t(room.h) * width)
    return SDL_Point{room.w, std::max(1, static_cast<int>(int64_t(height) * room.w / width))};
  return SDL_Point{std::max(1, static_cast<int>(int64_t(width) * room.h / height)), room.h};
}

SDL_Point PlaceOnDesktop(SDL_Point at, SDL_Point size, const SDL_Rect& usable, const FrameBorders& frame) {
  return SDL_Point{OnDesktop(at.x, size.x, frame.left, frame.right, usable.x, usable.w),
                   OnDesktop(at.y, size.y, frame.top, frame.bottom, usable.y, usable.h)};
}

}  // namespace vost::user
