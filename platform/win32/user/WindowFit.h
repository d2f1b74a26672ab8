// Where a top-level window stands on the desktop: the room its client area has beside the window
// manager's frame and panels, the size it is shown at, and its place.
#pragma once

#include <SDL.h>

namespace vost::user {

// The frame a window manager draws around a client area (none without one).
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const FrameBorders&) const = default;
};

// The largest client area shown whole, frame and all, on `usable` (the desktop less the window
// manager's panels), where it stands there.
SDL_Rect ClientRoom(const SDL_Rect& usable, const FrameBorders& frame);
// The size a client area of `width` x `height` is shown at in `room`: its own where it fits,
// else the largest of its shape that does, so that a window larger than the desktop shows whole,
// scaled down.
SDL_Point ShownSize(int width, int height, const SDL_Rect& room);
// Where a client area shown at `size`, asked for at `at`, stands: moved in where it or its frame
// would stand partly off `usable`; one larger than the desktop starts at its start, so that its
// title and top rows show.
SDL_Point PlaceOnDesktop(SDL_Point at, SDL_Point size, const SDL_Rect& usable, const FrameBorders& frame);

}  // namespace vost::user
