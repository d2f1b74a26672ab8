/*
 * Joins two sources of news into one poll: an event counter that Wake adds to, and the window
 * system's descriptor handed over through WatchConnection. Wait empties the counter but leaves the
 * connection unread, so what arrived there stays for its reader. The free functions take the X
 * display out of an SDL window. Without an X11 build or driver they answer -1 or false, or do
 * nothing, and the two that call into Xlib look its functions up first and give up when one is
 * missing.
 */
#include "platform/win32/user/DisplayWait.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace vost::user {

// The counter starts at 0, so the first wait is not ended before a Wake. Non-blocking matters on
// both ends: neither the write in Wake nor the read in Wait can hold its thread up.
DisplayWait::DisplayWait() : m_Wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (m_Wake < 0) std::perror("display: eventfd");
}

DisplayWait::~DisplayWait() {
  if (m_Wake >= 0) close(m_Wake);
}

void DisplayWait::Wake() {
  const uint64_t one = 1;
  // A full counter is woken already; a failing write leaves the wait to its time.
  [[maybe_unused]] const ssize_t written = write(m_Wake, &one, sizeof one);
}

void DisplayWait::Wait(int milliseconds) {
  // Before WatchConnection the second entry holds -1 and the count leaves it out. poll also skips
  // a negative descriptor, so without the counter a wait still ends by the connection or the time.
  pollfd watched[2] = {{m_Wake, POLLIN, 0}, {m_Connection, POLLIN, 0}};
  const nfds_t count = m_Connection >= 0 ? 2 : 1;
  if (poll(watched, count, milliseconds) <= 0) return;
  if (watched[0].revents & POLLIN) {
    uint64_t wakes;
    // One read returns the whole count and sets it back to 0, so three wakes before a wait end
    // that one wait and not the two after it.
    [[maybe_unused]] const ssize_t read = ::read(m_Wake, &wakes, sizeof wakes);
  }
}

int WindowSystemConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the structure, so it has to be set
  // ahead of the call.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

void BlackenUncoveredParts(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL links the X client library; the game does not, so the calls are looked up.
  using SetBackground = int (*)(::Display*, ::Window, unsigned long);
  using BlackPixelOf = unsigned long (*)(::Display*, int);
  using DefaultScreenOf = int (*)(::Display*);
  const auto setBackground = reinterpret_cast<SetBackground>(dlsym(RTLD_DEFAULT, "XSetWindowBackground"));
  const auto blackPixel = reinterpret_cast<BlackPixelOf>(dlsym(RTLD_DEFAULT, "XBlackPixel"));
  const auto defaultScreen = reinterpret_cast<DefaultScreenOf>(dlsym(RTLD_DEFAULT, "XDefaultScreen"));
  if (!setBackground || !blackPixel || !defaultScreen) return;
  ::Display* display = info.info.x11.display;
  // X uses a window's background when it next exposes a part of it; setting it does not repaint
  // what is already shown.
  setBackground(display, info.info.x11.window, blackPixel(display, defaultScreen(display)));
#else
  (void)window;
#endif
}

bool WindowManagerRunsOn(void* connection) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!connection) return false;
  using InternAtom = Atom (*)(::Display*, const char*, Bool);
  using DefaultRootWindowOf = ::Window (*)(::Display*);
  using GetWindowProperty = int (*)(::Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto internAtom = reinterpret_cast<InternAtom>(dlsym(RTLD_DEFAULT, "XInternAtom"));
  const auto rootWindow = reinterpret_cast<DefaultRootWindowOf>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
  const auto getProperty = reinterpret_cast<GetWindowProperty>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
  const auto xFree = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "XFree"));
  if (!internAtom || !rootWindow || !getProperty || !xFree) return false;
  auto* display = static_cast<::Display*>(connection);
  // Only if it exists: a server no window manager ever ran on has no such atom.
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // Asks for one 32-bit unit from offset 0 and leaves the property in place (the False), since it
  // belongs to the window manager.
  const int status = getProperty(display, rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                 &after, &value);
  // Xlib hands out format 32 items as longs, also where a long has 64 bits, so the value can be
  // read as a Window. The type, format and count are checked first because the value means nothing
  // without them.
  const bool named = status == Success && type == XA_WINDOW && format == 32 && count == 1 && value &&
                     *reinterpret_cast<const ::Window*>(value) != None;
  if (value) xFree(value);
  return named;
#else
  (void)connection;
  return false;
#endif
}

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return WindowManagerRunsOn(info.info.x11.display);
#else
  (void)window;
  return false;
#endif
}

}  // namespace vost::user
