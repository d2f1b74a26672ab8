// What the display thread sleeps on between its rounds of tasks and window-system events: a task
// handed to it, news on the window system's connection, or the end of a wait's time. Without a
// connection to watch (a driver that gives none) only a task or the time ends a wait.
#pragma once

#include <SDL.h>

namespace vost::user {

class DisplayWait {
 public:
  DisplayWait();
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // Ends the current wait, or the next one at once (any thread).
  void Wake();
  // Watches the connection's descriptor from now on (the display thread).
  void WatchConnection(int descriptor) { m_Connection = descriptor; }
  bool WatchesConnection() const { return m_Connection >= 0; }
  // Returns once woken, once the connection has something to read (or broke) or after
  // `milliseconds`; a wake is used up by the wait it ends.
  void Wait(int milliseconds);

 private:
  int m_Wake = -1;
  int m_Connection = -1;
};

// The descriptor of the window system's connection SDL talks to `window` through, -1 where the
// driver has none a wait can watch (only an X server's is taken).
int WindowSystemConnectionOf(SDL_Window* window);

// Has the window system fill what a window shows of itself before the game draws there (a window
// made larger, as for full screen) with black. Left alone, X leaves those parts as they were: the
// window manager's frame, white under openbox, until the next frame.
void BlackenUncoveredParts(SDL_Window* window);

// Whether a window manager runs on the X server of `connection` (an X client library connection,
// Xlib's Display): a window manager of the desktop standards names its check window on the root
// window (_NET_SUPPORTING_WM_CHECK). One that ended may leave the name behind.
bool WindowManagerRunsOn(void* connection);
// The same for the X server SDL shows `window` on; false for every other driver.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace vost::user
