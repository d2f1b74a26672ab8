#include "platform/win32/user/Display.h"

#include "platform/win32/user/EventTranslator.h"
#include "platform/win32/user/UserText.h"
#include "platform/win32/user/WindowFit.h"
#include "platform/win32/user/WorkArea.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vost::user {
namespace {

// How long the thread sleeps with nothing to do: where it watches the window system's connection,
// only as long as SDL's own timed work may wait (a focus change it holds back, the screen saver);
// else the connection's news are fetched this often.
constexpr int kConnectionWaitMilliseconds = 100;
constexpr int kEventWaitMilliseconds = 5;
constexpr int kDefaultRefreshRate = 60;
// Deeper than any window of the program nests: a loop of parents ends here.
constexpr int kMaxParentDepth = 64;
// How long the first framed window waits for the window manager to tell its frame, where one runs.
constexpr Uint32 kFrameWaitMilliseconds = 200;

int BitsOf(Uint32 format) {
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

VostDisplayMode ModeOf(const SDL_DisplayMode& mode) {
  return VostDisplayMode{mode.w, mode.h, BitsOf(mode.format),
                         mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefreshRate};
}

bool SameMode(const VostDisplayMode& a, const VostDisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.refreshRate == b.refreshRate;
}

// Full screen is a desktop-sized window that the frame is scaled into, so the display gives every
// common size that fits on the desktop, in either depth, whether or not the window system can
// change its own mode: a 16-bit mode shows the frame keeping its shape, a 32-bit one fills the
// screen (see FrameScaler). Each after the display's own modes, once.
constexpr struct {
  int width, height;
} kScaledSizes[] = {{640, 480},   {800, 450},   {800, 600},   {1024, 576},  {1024, 768},  {1280, 720},
                    {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},
                    {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};
constexpr int kScaledDepths[] = {32, 16};

void AddScaledModes(std::vector<VostDisplayMode>& modes) {
  const VostDisplayMode desktop = modes.front();
  auto addOnce = [&modes](const VostDisplayMode& mode) {
    if (std::none_of(modes.begin(), modes.end(), [&](const VostDisplayMode& m) { return SameMode(m, mode); }))
      modes.push_back(mode);
  };
  for (int bits : kScaledDepths)
    for (const auto& size : kScaledSizes)
      if (size.width <= desktop.width && size.height <= desktop.height)
        addOnce(VostDisplayMode{size.width, size.height, bits, desktop.refreshRate});
  addOnce(VostDisplayMode{desktop.width, desktop.height, 16, desktop.refreshRate});
}

// The process whose display thread talks to the X server.
std::atomic<pid_t> g_ConnectionOwner{0};

// Xlib's handler of a broken connection, where SDL talks to an X server: the display thread
// loses the window system instead of ending the process (Xlib's own handler exits from the
// display thread, and the exit's clean-up then waits for threads that wait for it). A process a
// message box runs in (a copy of this one, with this handler and no display thread) has a
// connection of its own: it ends at once, its box unanswered, and its parent goes on.
int OnConnectionBroken(void*) {
  if (getpid() != g_ConnectionOwner.load()) _exit(1);
  Display::Get().LoseWindowSystem();
}

void WatchConnection() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  g_ConnectionOwner = getpid();
  using Handler = int (*)(void*);
  // SDL links the X client library; the game does not, so the setter is looked up.
  auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
  if (setHandler) setHandler(OnConnectionBroken);
}

}  // namespace

// Never destroyed: the thread stops at exit, and threads that end later find it stopped.
Display& Display::Get() {
  static Display* display = [] {
    auto* created = new Display();
    std::atexit([] { Get().Shutdown(); });
    return created;
  }();
  return *display;
}

Display::Display() {
  m_Thread = std::thread([this] { ThreadMain(); });
  std::unique_lock<std::mutex> guard(m_TaskLock);
  m_TaskDone.wait(guard, [this] { return m_Started; });
}

void Display::Shutdown() {
  bool lost;
  {
    std::lock_guard<std::mutex> guard(m_TaskLock);
    m_Stop = true;
    lost = m_Lost;
  }
  m_TaskReady.notify_all();
  m_Wait.Wake();
  if (!m_Thread.joinable()) return;
  // A thread that lost the window system never returns: the process ends without it.
  if (lost)
    m_Thread.detach();
  else
    m_Thread.join();
}

void Display::LoseWindowSystem() {
  std::unique_lock<std::mutex> guard(m_TaskLock);
  m_Lost = true;
  if (m_Running) *m_Running = nullptr;
  for (std::function<void()>* task : m_Tasks) *task = nullptr;
  m_Tasks.clear();
  guard.unlock();
  m_TaskDone.notify_all();
  std::fprintf(stderr, "display: the connection to the window system is lost; ending\n");
  std::raise(SIGHUP);
  guard.lock();
  for (;;) m_TaskReady.wait(guard);
}

bool Display::IsLost() {
  std::lock_guard<std::mutex> guard(m_TaskLock);
  return m_Lost;
}

bool Display::InitializeSdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Long compositions arrive whole instead of in pieces that each replace the last.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The window's picture is the window system's own image, never a texture of SDL's default
  // renderer: without a GPU that is an OpenGL stack on the CPU, tens of megabytes and a JIT
  // to show a frame the software device has already drawn.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // No display to talk to: the same code runs on the dummy driver.
    std::fprintf(stderr, "display: %s; running without a display\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  m_Headless = driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
  SDL_StopTextInput();  // SDL starts with it on; the input contexts decide
  WatchConnection();
  ReadRealModes();
  return true;
}

void Display::ReadRealModes() {
  std::vector<VostDisplayMode> modes;
  SDL_DisplayMode mode;
  auto add = [&modes](const SDL_DisplayMode& found) {
    const VostDisplayMode listed = ModeOf(found);
    // The desktop's mode is among the display's modes as well: each mode once.
    if (std::none_of(modes.begin(), modes.end(), [&](const VostDisplayMode& m) { return SameMode(m, listed); }))
      modes.push_back(listed);
  };
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) add(mode);
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i)
    if (SDL_GetDisplayMode(0, i, &mode) == 0) add(mode);
  if (modes.empty()) modes.push_back(VostDisplayMode{1024, 768, 32, kDefaultRefreshRate});
  AddScaledModes(modes);
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_RealModes = modes;
  m_ModeGeneration.fetch_add(1, std::memory_order_release);
}

void Display::ThreadMain() {
  bool ready = InitializeSdl();
  {
    std::lock_guard<std::mutex> guard(m_TaskLock);
    m_Started = true;
  }
  m_TaskDone.notify_all();
  if (!ready) {
    std::fprintf(stderr, "display: cannot start SDL: %s\n", SDL_GetError());
    std::unique_lock<std::mutex> guard(m_TaskLock);
    while (!m_Stop) {
      m_TaskReady.wait(guard, [this] { return m_Stop || !m_Tasks.empty(); });
      guard.unlock();
      RunTasks();
      guard.lock();
    }
    return;
  }
  // The thread sleeps on its own wait, woken by a task or by the window system's connection, not
  // inside SDL: a wait there is woken by an event sent to one of the windows, from another
  // connection, which can reach the server after that window is gone (SDL makes a window again
  // for its renderer) and ends the program with an X error. The events are all taken before it
  // sleeps, so what the connection brings later wakes it.
  for (;;) {
    RunTasks();
    DrainEvents();
    {
      std::lock_guard<std::mutex> guard(m_TaskLock);
      if (m_Stop && m_Tasks.empty()) break;
    }
    m_Wait.Wait(m_Wait.WatchesConnection() ? kConnectionWaitMilliseconds : kEventWaitMilliseconds);
  }
  while (!m_SdlWindows.empty()) DestroySdl(m_SdlWindows.begin()->first);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

void Display::DrainEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) TranslateEvent(event);
  // The window manager tells of its frame when it likes: a window is fitted again around a new one,
  // and the program told that the room a window has changed, so that what it offers fits.
  for (auto& [handle, side] : m_SdlWindows)
    if (side.bordered && !(FrameOf(side) == side.fittedFrame)) FitOnDesktop(side);
  if (m_FrameChanged) TellRoomChanged();
  // A window manager that starts takes the focus from the window the player was using, and the
  // click that gives it back would be the program's first after a pause, which it ignores: the
  // shown windows ask for it back at once.
  if (m_WindowManagerCame) {
    m_WindowManagerCame = false;
    for (auto& [handle, side] : m_SdlWindows)
      if (side.bordered && !(SDL_GetWindowFlags(side.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        SDL_RaiseWindow(side.window);
  }
}

void Display::TellRoomChanged() {
  m_FrameChanged = false;
  for (const WindowPtr& window : WindowTable::Get().Select([](const WindowRecord& r) { return !r.IsChild(); }))
    PostMessageA(window->handle, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void Display::RunTasks() {
  for (;;) {
    std::function<void()>* task;
    bool posted, frame;
    {
      std::lock_guard<std::mutex> guard(m_TaskLock);
      if (m_Tasks.empty()) return;
      task = m_Tasks.front();
      m_Tasks.pop_front();
      m_Running = task;
      posted = !m_Posted.empty() && task == &m_Posted.front();
      frame = m_FramesFirst && task == &m_FramesFirst->task;
    }
    (*task)();
    {
      std::lock_guard<std::mutex> guard(m_TaskLock);
      *task = nullptr;
      m_Running = nullptr;
      if (posted) m_Posted.pop_front();
      if (frame) {
        QueuedFrame* shown = m_FramesFirst;
        m_FramesFirst = shown->next;
        if (!m_FramesFirst) m_FramesLast = nullptr;
        KeepSpareFrame(shown);
      }
      ++m_FinishedCount;
    }
    m_TaskDone.notify_all();
  }
}

void Display::Run(const std::function<void()>& task) {
  if (OnDisplayThread()) {
    task();
    return;
  }
  std::function<void()> pending = task;
  if (Queue([&pending] { return &pending; }) == 0) return;
  std::unique_lock<std::mutex> guard(m_TaskLock);
  m_TaskDone.wait(guard, [&pending] { return !pending; });
}

// A deque keeps its elements in place as it grows and shrinks at its ends: the queue points at them.
void Display::Post(std::function<void()> task) {
  if (OnDisplayThread()) {
    task();
    return;
  }
  Queue([this, &task] {
    m_Posted.push_back(std::move(task));
    return &m_Posted.back();
  });
}

uint64_t Display::Queue(const std::function<std::function<void()>*()>& place) {
  uint64_t ticket;
  {
    std::lock_guard<std::mutex> guard(m_TaskLock);
    if (m_Stop || m_Lost) return 0;
    m_Tasks.push_back(place());
    ticket = ++m_QueuedCount;
  }
  m_TaskReady.notify_one();
  m_Wait.Wake();
  return ticket;
}

void Display::Flush() {
  Run([this] {
    SDL_PumpEvents();
    DrainEvents();
  });
}

Display::SdlWindow* Display::SdlWindowOf(HWND window) {
  auto it = m_SdlWindows.find(window);
  return it == m_SdlWindows.end() ? nullptr : &it->second;
}

void Display::CreateSdlWindow(const WindowPtr& window) {
  Run([this, window] {
    RECT client;
    bool resizable;
    WindowTable::Get().With(window, [&](const WindowRecord& r) {
      client = WindowTable::ClientRectOf(r);
      resizable = (r.style & WS_THICKFRAME) != 0;
    });
    Uint32 flags = SDL_WINDOW_HIDDEN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* sdl = SDL_CreateWindow("", client.left, client.top, std::max<int>(1, client.right - client.left),
                                       std::max<int>(1, client.bottom - client.top), flags);
    if (!sdl) return;
    SdlWindow& created = m_SdlWindows[window->handle];
    created.handle = window->handle;
    created.window = sdl;
    created.id = SDL_GetWindowID(sdl);
    BlackenUncoveredParts(sdl);
    if (!m_Wait.WatchesConnection()) m_Wait.WatchConnection(WindowSystemConnectionOf(sdl));
  });
  SyncSdlWindow(window);
}

void Display::DestroySdl(HWND window) {
  SdlWindow* sdl = SdlWindowOf(window);
  if (!sdl) return;
  m_Loans.TakeBack(window);
  SDL_DestroyWindow(sdl->window);
  m_SdlWindows.erase(window);
}

void Display::DestroySdlWindow(const WindowPtr& window) {
  Run([this, window] { DestroySdl(window->handle); });
}

void Display::SyncSdlWindow(const WindowPtr& window) {
  Run([this, window] {
    SdlWindow* side = SdlWindowOf(window->handle);
    if (!side) return;
    WindowRecord copy;
    RECT client;
    WindowTable::Get().With(window, [&](const WindowRecord& r) {
      copy.style = r.style;
      copy.rect = r.rect;
      copy.visible = r.visible;
      copy.minimized = r.minimized;
      copy.maximized = r.maximized;
      copy.topmost = r.topmost;
      copy.title = r.title;
      client = WindowTable::ClientRectOf(r);
    });
    SDL_Window* sdl = side->window;
    SDL_SetWindowTitle(sdl, Cp932ToUtf8(copy.title).c_str());
    bool fullScreen = IsFullScreenWindow(copy.style, copy.rect);
    side->scaler.KeepShape(fullScreen && CurrentMode().bitsPerPixel == 16);
    Uint32 flags = SDL_GetWindowFlags(sdl);
    if (!fullScreen && (flags & SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_SetWindowFullscreen(sdl, 0);
    if (!copy.maximized && !copy.minimized && (flags & SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(sdl);
    side->scaled = false;
    side->bordered = !fullScreen && (copy.style & WS_CAPTION) == WS_CAPTION;
    if (!fullScreen) {
      side->client = client;
      SDL_SetWindowBordered(sdl, side->bordered ? SDL_TRUE : SDL_FALSE);
      FitOnDesktop(*side);
    } else if (!(flags & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
      // A window manager carries out the full-screen state; without one the window covers the
      // screen itself.
      SDL_Rect screen;
      if (SDL_GetDisplayBounds(0, &screen) == 0) {
        SDL_SetWindowBordered(sdl, SDL_FALSE);
        SDL_SetWindowSize(sdl, screen.w, screen.h);
        SDL_SetWindowPosition(sdl, screen.x, screen.y);
      }
    }
    SDL_SetWindowAlwaysOnTop(sdl, copy.topmost ? SDL_TRUE : SDL_FALSE);
    if (!copy.visible) {
      SDL_HideWindow(sdl);
      return;
    }
    if (flags & SDL_WINDOW_HIDDEN) {
      // Shown again: a focus it had before it was hidden is gone, and so is news of losing it.
      if (side->shownBefore) side->focusLossCounts = false;
      side->shownBefore = true;
    }
    SDL_ShowWindow(sdl);
    // The window manager's frame is known once the window is shown: it is fitted again around it.
    if (side->bordered) AwaitFirstFrame(*side);
    if (!fullScreen && !(FrameOf(*side) == side->fittedFrame)) FitOnDesktop(*side);
    if (fullScreen && !(flags & SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (copy.minimized) SDL_MinimizeWindow(sdl);
    else if (copy.maximized) SDL_MaximizeWindow(sdl);
  });
}

SDL_Rect Display::Desktop() {
  SDL_Rect usable;
  bool recorded;
  VostDisplayMode mode;
  {
    std::lock_guard<std::mutex> guard(m_StateLock);
    recorded = !m_RecordedModes.empty();
    mode = m_Mode ? *m_Mode : KnownModes().front();
  }
  // The window manager's work area leaves out its panels; a recorded display has none.
  if (!recorded && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) return usable;
  return SDL_Rect{0, 0, mode.width, mode.height};
}

FrameBorders Display::FrameOf(const SdlWindow& side) {
  if (!side.bordered) return {};
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(side.window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      frame == FrameBorders{})
    return m_LastFrame;  // not shown yet: the frame the window manager drew last
  if (!(frame == m_LastFrame)) m_FrameChanged = true;
  if (m_LastFrame == FrameBorders{}) m_WindowManagerCame = true;
  m_LastFrame = frame;
  return frame;
}

void Display::AwaitFirstFrame(const SdlWindow& side) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (m_FrameAwaited || !driver || std::strcmp(driver, "x11") != 0) return;
  // Without a window manager no frame comes: the first picture is not held for one.
  if (!WindowManagerRuns(side.window)) return;
  m_FrameAwaited = true;
  const Uint32 start = SDL_GetTicks();
  while (FrameOf(side) == FrameBorders{} && SDL_GetTicks() - start < kFrameWaitMilliseconds) {
    SDL_PumpEvents();  // the frame's news; the events stay queued for DrainEvents
    SDL_Delay(kEventWaitMilliseconds);
  }
}

void Display::FitOnDesktop(SdlWindow& side) {
  const FrameBorders frame = FrameOf(side);
  const SDL_Rect usable = Desktop();
  const RECT& client = side.client;
  const SDL_Point size = ShownSize(client.right - client.left, client.bottom - client.top, user::ClientRoom(usable, frame));
  side.scaled = size.x != client.right - client.left || size.y != client.bottom - client.top;
  side.scaler.KeepShape(side.scaled);
  side.fittedFrame = frame;
  SDL_SetWindowSize(side.window, size.x, size.y);
  const SDL_Point at = PlaceOnDesktop(SDL_Point{client.left, client.top}, size, usable, frame);
  SDL_SetWindowPosition(side.window, at.x, at.y);
}

SDL_Rect Display::ClientRoom() {
  SDL_Rect room{};
  Run([&] { room = user::ClientRoom(Desktop(), m_LastFrame); });
  return room;
}

bool Display::ShowsScaled(HWND window) {
  const SdlWindow* side = SdlWindowOf(window);
  return side && side->scaled;
}

void Display::SyncAllWindows() {
  for (const WindowPtr& window : WindowTable::Get().Select([](const WindowRecord& r) { return !r.IsChild(); }))
    SyncSdlWindow(window);
}

SDL_Surface* Display::Picture(SdlWindow& sdl) {
  if (m_Loans.TakeBack(sdl.handle)) sdl.shown = {};
  sdl.current = SDL_GetWindowSurface(sdl.window);
  return sdl.current;
}

bool Display::ShowFrame(SdlWindow& sdl, const PixelRows* frame) {
  SDL_Surface* surface = Picture(sdl);
  if (!surface) return false;
  const bool drawn = frame ? sdl.scaler.CopyTo(*frame, surface) : SDL_FillRect(surface, nullptr, 0) == 0;
  if (!drawn) return false;
  sdl.hasFrame = true;
  sdl.frameWidth = surface->w;
  sdl.frameHeight = surface->h;
  sdl.picture = surface;
  sdl.shown = frame ? *frame : PixelRows{};
  return SDL_UpdateWindowSurface(sdl.window) == 0;
}

bool Display::HoldsFrame(SdlWindow& sdl, const PixelRows& shown) {
  const PixelRows& last = sdl.shown;
  if (!sdl.hasFrame || !last.pixels || last.pixels != shown.pixels || last.width != shown.width ||
      last.height != shown.height || last.pitch != shown.pitch)
    return false;
  // A window made larger or smaller has a new picture, which holds no frame yet.
  const SDL_Surface* surface = Picture(sdl);
  return surface && surface == sdl.picture && surface->w == sdl.frameWidth && surface->h == sdl.frameHeight;
}

void Display::FillBlack(const WindowPtr& window) {
  Post([this, window] {
    if (SdlWindow* sdl = SdlWindowOf(window->handle)) ShowFrame(*sdl, nullptr);
  });
}

bool Display::ShowRows(SdlWindow& sdl, const PixelRows& frame, const std::vector<RowSpan>& changed) {
  SDL_Surface* surface = Picture(sdl);
  // A frame standing in the middle of the picture goes whole.
  const SDL_Rect inside = sdl.scaler.Placement(frame.width, frame.height, surface->w, surface->h);
  if (inside.w != surface->w || inside.h != surface->h) return ShowFrame(sdl, &frame);
  sdl.changedRects.clear();
  for (const RowSpan& run : changed) {
    const RowSpan rows = FrameScaler::TargetRows(frame, surface->h, run);
    if (rows.top >= rows.bottom) continue;
    if (!sdl.scaler.CopyTo(frame, surface, rows)) return false;
    sdl.changedRects.push_back({0, rows.top, surface->w, rows.bottom - rows.top});
  }
  return sdl.changedRects.empty() ||
         SDL_UpdateWindowSurfaceRects(sdl.window, sdl.changedRects.data(), int(sdl.changedRects.size())) == 0;
}

bool Display::ShowChanges(const WindowPtr& window, const PixelRows& frame, const PixelRows& shown,
                          const std::vector<RowSpan>* changed) {
  SdlWindow* sdl = SdlWindowOf(window->handle);
  if (!sdl) return false;
  const bool done = (changed && HoldsFrame(*sdl, shown) && ShowRows(*sdl, frame, *changed)) || ShowFrame(*sdl, &frame);
  if (!done) return false;
  sdl->shown = frame;
  m_Loans.Offer(window->handle, sdl->picture, frame.pixels, frame.width, frame.height);
  return true;
}

void Display::ShowBorrowed(const WindowPtr& window, const PixelRows& frame, const std::vector<RowSpan>& changed) {
  SdlWindow* sdl = SdlWindowOf(window->handle);
  void* pixels = sdl ? m_Loans.Returned(window->handle) : nullptr;
  if (!pixels) return;  // taken back since: the next frame goes whole
  sdl->changedRects.clear();
  for (const RowSpan& run : changed)
    if (run.top < run.bottom) sdl->changedRects.push_back({0, run.top, frame.width, run.bottom - run.top});
  // An invalid picture (the window resized meanwhile) is not shown; SDL replaces it when next asked.
  const bool shown = sdl->changedRects.empty() ||
                     SDL_UpdateWindowSurfaceRects(sdl->window, sdl->changedRects.data(), int(sdl->changedRects.size())) == 0;
  sdl->shown = shown ? PixelRows{pixels, frame.width, frame.height, frame.width * 4} : PixelRows{};
  m_Loans.Shown(window->handle, shown);
}

bool Display::Present(const WindowPtr& window, const PixelRows& rows, const std::vector<RowSpan>* changed) {
  // The task holds two pointers, which std::function keeps without allocating: a frame
  // allocates nothing.
  struct Frame {
    const WindowPtr& window;
    const PixelRows& rows;
    const std::vector<RowSpan>* changed;
    bool shown;
  } frame{window, rows, changed, false};
  Run([this, &frame] { frame.shown = ShowChanges(frame.window, frame.rows, frame.rows, frame.changed); });
  return frame.shown;
}

Display::QueuedFrame* Display::TakeSpareFrame() {
  std::lock_guard<std::mutex> guard(m_TaskLock);
  QueuedFrame* frame = m_SpareFrames;
  if (frame) {
    m_SpareFrames = frame->next;
    frame->next = nullptr;
  } else {
    frame = &m_FrameRecords.emplace_back();
  }
  // Two pointers, which std::function keeps without allocating; a task run is emptied.
  frame->task = [this, frame] {
    if (frame->borrowed)
      ShowBorrowed(frame->window, frame->rows, frame->changed);
    else
      ShowChanges(frame->window, frame->rows, frame->shown, frame->whole ? nullptr : &frame->changed);
  };
  return frame;
}

void Display::KeepSpareFrame(QueuedFrame* frame) {
  frame->window.reset();
  frame->next = m_SpareFrames;
  m_SpareFrames = frame;
}

uint64_t Display::QueuePresent(const WindowPtr& window, const PixelRows& rows, const void* shownPixels,
                               const std::vector<RowSpan>* changed) {
  if (OnDisplayThread()) {
    ShowChanges(window, rows, {shownPixels, rows.width, rows.height, rows.pitch}, changed);
    return 0;
  }
  QueuedFrame* frame = TakeSpareFrame();
  frame->window = window;
  frame->rows = rows;
  frame->shown = {shownPixels, rows.width, rows.height, rows.pitch};
  frame->whole = changed == nullptr;
  frame->borrowed = false;
  if (changed) frame->changed.assign(changed->begin(), changed->end());
  return QueueFrame(frame);
}

void* Display::BorrowPicture(HWND window, int width, int height, const void* shownPixels, int* pitch) {
  if (OnDisplayThread()) return nullptr;
  {
    std::lock_guard<std::mutex> guard(m_TaskLock);
    if (m_FinishedCount != m_QueuedCount || m_Lost) return nullptr;
  }
  return m_Loans.Borrow(window, width, height, shownPixels, pitch);
}

uint64_t Display::ShowBorrowedPicture(HWND handle, int width, int height, const std::vector<RowSpan>& changed) {
  const bool wrote = std::any_of(changed.begin(), changed.end(), [](const RowSpan& run) { return run.top < run.bottom; });
  m_Loans.Return(handle, wrote);
  WindowPtr window = WindowTable::Get().Find(handle);
  if (!window) return 0;
  QueuedFrame* frame = TakeSpareFrame();
  frame->window = window;
  frame->rows = {nullptr, width, height, width * 4};
  frame->borrowed = true;
  frame->changed.assign(changed.begin(), changed.end());
  return QueueFrame(frame);
}

uint64_t Display::QueueFrame(QueuedFrame* frame) {
  const uint64_t ticket = Queue([this, frame] {
    (m_FramesLast ? m_FramesLast->next : m_FramesFirst) = frame;
    m_FramesLast = frame;
    return &frame->task;
  });
  if (ticket == 0) {
    std::lock_guard<std::mutex> guard(m_TaskLock);
    KeepSpareFrame(frame);
  }
  return ticket;
}

bool Display::FrameTaken(uint64_t ticket) {
  std::lock_guard<std::mutex> guard(m_TaskLock);
  return ticket <= m_FinishedCount || m_Lost;
}

void Display::WaitForFrame(uint64_t ticket) {
  std::unique_lock<std::mutex> guard(m_TaskLock);
  m_TaskDone.wait(guard, [this, ticket] { return ticket <= m_FinishedCount || m_Lost; });
}

// A window made larger or smaller (a window manager's frame come late) gets a new picture, which
// would show black, or what the window system leaves there, until the program's next frame; but
// the program may be waiting for a box to be answered meanwhile. So the last frame is kept from
// the old picture before SDL frees it, and shown at the new size.
void Display::ShowKeptFrame(HWND window) {
  SdlWindow* sdl = SdlWindowOf(window);
  if (!sdl || !sdl->hasFrame) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl->window, &width, &height);
  const bool resized = width != sdl->frameWidth || height != sdl->frameHeight;
  if (resized && sdl->shown.pixels && sdl->shown.pixels != sdl->kept.data()) KeepShownFrame(*sdl);
  SDL_Surface* surface = Picture(*sdl);
  if (!surface) return;
  if (surface->w == sdl->frameWidth && surface->h == sdl->frameHeight) SDL_UpdateWindowSurface(sdl->window);
  else ShowFrame(*sdl, sdl->shown.pixels == sdl->kept.data() ? &sdl->shown : nullptr);
}

// The picture still holds the last frame (at its old size): SDL replaces it only when next asked
// for the window's picture, which only Picture does. A picture lent out is taken back first, with
// what the renderer wrote into it: the newest frame.
void Display::KeepShownFrame(SdlWindow& sdl) {
  m_Loans.TakeBack(sdl.handle);
  SDL_Surface* old = sdl.picture;
  if (!old || old->w != sdl.frameWidth || old->h != sdl.frameHeight || sdl.current != old) {
    sdl.shown = {};
    return;
  }
  sdl.kept.assign(size_t(old->w) * size_t(old->h), 0);
  if (SDL_ConvertPixels(old->w, old->h, old->format->format, old->pixels, old->pitch, SDL_PIXELFORMAT_RGB888,
                        sdl.kept.data(), old->w * 4) != 0) {
    sdl.shown = {};
    return;
  }
  sdl.shown = PixelRows{sdl.kept.data(), old->w, old->h, old->w * 4};
}

bool Display::Capture(const WindowPtr& window, std::vector<uint32_t>& pixels, int& width, int& height) {
  bool read = false;
  Run([&] {
    SdlWindow* sdl = SdlWindowOf(window->handle);
    SDL_Surface* surface = sdl && sdl->hasFrame ? Picture(*sdl) : nullptr;
    if (!surface) return;
    width = surface->w;
    height = surface->h;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                             SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) == 0;
  });
  return read;
}

void Display::Raise(HWND window) {
  Run([this, window] {
    if (SdlWindow* sdl = SdlWindowOf(window)) SDL_RaiseWindow(sdl->window);
  });
}

void Display::WarpMouse(HWND window, POINT inside) {
  Run([this, window, inside] {
    if (SdlWindow* sdl = SdlWindowOf(window)) SDL_WarpMouseInWindow(sdl->window, inside.x, inside.y);
  });
}

SDL_Window* Display::ShownSdlWindowOf(HWND window) {
  SDL_Window* shown = nullptr;
  Run([&] {
    WindowPtr record = WindowTable::Get().Find(window);
    for (int depth = 0; record && depth < kMaxParentDepth; ++depth) {
      HWND parent = nullptr;
      bool child = false;
      WindowTable::Get().With(record, [&](const WindowRecord& r) {
        child = r.IsChild();
        parent = r.parent;
      });
      if (!child) break;
      record = WindowTable::Get().Find(parent);
    }
    SdlWindow* sdl = record ? SdlWindowOf(record->handle) : nullptr;
    if (sdl && !(SDL_GetWindowFlags(sdl->window) & SDL_WINDOW_HIDDEN)) shown = sdl->window;
  });
  return shown;
}

uint32_t Display::SdlIdOf(HWND window) {
  uint32_t id = 0;
  Run([&] {
    if (SdlWindow* sdl = SdlWindowOf(window)) id = sdl->id;
  });
  return id;
}

WindowPtr Display::WindowOfSdlId(uint32_t sdlId) {
  for (const auto& [window, sdl] : m_SdlWindows)
    if (sdlId != 0 && sdl.id == sdlId) return WindowTable::Get().Find(window);
  return nullptr;
}

// Called on the display thread, for events of the window.
Display::Shown Display::ShownClient(const WindowPtr& window) {
  Shown shown;
  WindowTable::Get().With(window, [&](const WindowRecord& r) {
    const RECT client = WindowTable::ClientRectOf(r);
    shown.width = client.right - client.left;
    shown.height = client.bottom - client.top;
  });
  int w = 0, h = 0;
  SdlWindow* sdl = SdlWindowOf(window->handle);
  if (sdl) SDL_GetWindowSize(sdl->window, &w, &h);
  shown.inside = sdl && w > 0 && h > 0 ? sdl->scaler.Placement(shown.width, shown.height, w, h)
                                        : SDL_Rect{0, 0, shown.width, shown.height};
  return shown;
}

POINT Display::ToClient(const WindowPtr& window, int x, int y) {
  const Shown shown = ShownClient(window);
  const SDL_Rect& r = shown.inside;
  if (r.w <= 0 || r.h <= 0 || (r.x == 0 && r.y == 0 && r.w == shown.width && r.h == shown.height)) return POINT{x, y};
  return POINT{static_cast<LONG>(int64_t(x - r.x) * shown.width / r.w),
               static_cast<LONG>(int64_t(y - r.y) * shown.height / r.h)};
}

POINT Display::FromClient(const WindowPtr& window, int x, int y) {
  POINT result{x, y};
  Run([&] {
    const Shown shown = ShownClient(window);
    const SDL_Rect& r = shown.inside;
    if (shown.width > 0 && shown.height > 0)
      result = POINT{static_cast<LONG>(r.x + int64_t(x) * r.w / shown.width),
                     static_cast<LONG>(r.y + int64_t(y) * r.h / shown.height)};
  });
  return result;
}

void Display::ClearComposition() {
  Run([this] {
    SDL_ClearComposition();
    std::lock_guard<std::mutex> guard(m_StateLock);
    ++m_Ime.clearCount;
  });
}

bool Display::NoteSystemFocus(HWND window, bool gained) {
  SdlWindow* sdl = SdlWindowOf(window);
  if (!sdl) return gained;
  const bool counts = gained || sdl->focusLossCounts;
  sdl->focusLossCounts = true;
  return counts;
}

void Display::NoteSystemShown(HWND window, bool shown) {
  if (SdlWindow* sdl = SdlWindowOf(window)) sdl->systemHidden = !shown;
}

bool Display::MinimizeNewsCounts(HWND window) {
  SdlWindow* sdl = SdlWindowOf(window);
  return !sdl || !sdl->systemHidden;
}

void Display::SetTextInput(bool on) {
  Run([on] {
    // Starting again would reset the input method's state.
    if ((SDL_IsTextInputActive() == SDL_TRUE) == on) return;
    on ? SDL_StartTextInput() : SDL_StopTextInput();
  });
}

void Display::SetTextInputRect(const WindowPtr& window, const RECT& client) {
  POINT topLeft = FromClient(window, client.left, client.top);
  POINT bottomRight = FromClient(window, client.right, client.bottom);
  SDL_Rect rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
  Run([&] {
    SDL_SetTextInputRect(&rect);
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Ime.rectSet = true;
    m_Ime.rect = RECT{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
  });
}

VostImeRecord Display::ImeRecord() {
  bool active = false;
  Run([&] { active = SDL_IsTextInputActive() == SDL_TRUE; });
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_Ime.textInputActive = active;
  return m_Ime;
}

const std::vector<VostDisplayMode>& Display::KnownModes() const {
  return m_RecordedModes.empty() ? m_RealModes : m_RecordedModes;
}

std::vector<VostDisplayMode> Display::Modes() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return KnownModes();
}

VostDisplayMode Display::CurrentMode() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  if (m_Mode) return *m_Mode;
  return KnownModes().front();
}

bool Display::IsModeChanged() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return m_Mode.has_value();
}

void Display::SetMode(const std::optional<VostDisplayMode>& mode) {
  {
    std::lock_guard<std::mutex> guard(m_StateLock);
    m_Mode = mode;
    m_ModeGeneration.fetch_add(1, std::memory_order_release);
  }
  SyncAllWindows();
}

void Display::UseRecordedDisplay(const std::vector<VostDisplayMode>& modes) {
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_RecordedModes = modes;
  m_Mode.reset();
  m_ModeGeneration.fetch_add(1, std::memory_order_release);
}

void Display::RecordCall(const VostDisplayCall& call) {
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_Calls.push_back(call);
}

std::vector<VostDisplayCall> Display::Calls() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return m_Calls;
}

void Display::ClearCalls() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_Calls.clear();
}

bool Display::IsFullScreenWindow(DWORD style, const RECT& rect) {
  if (!IsModeChanged() || (style & WS_CHILD) || (style & WS_CAPTION) == WS_CAPTION) return false;
  VostDisplayMode mode = CurrentMode();
  return rect.left <= 0 && rect.top <= 0 && rect.right >= mode.width && rect.bottom >= mode.height;
}

std::array<BYTE, 256> Display::Keys() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return m_Keys;
}

std::array<BYTE, 256> Display::ReadKeys() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  std::array<BYTE, 256> keys = m_Keys;
  for (size_t key = 0; key < keys.size(); ++key)
    if (m_PressedUnread[key]) keys[key] |= 0x80;
  m_PressedUnread.fill(false);
  return keys;
}

void Display::SetKey(int virtualKey, bool down) {
  std::lock_guard<std::mutex> guard(m_StateLock);
  BYTE& state = m_Keys[virtualKey & 0xFF];
  if (down && !(state & 0x80)) {
    state ^= 0x01;  // toggled on each press
    m_PressedUnread[virtualKey & 0xFF] = true;
  }
  state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

POINT Display::Cursor() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return m_Cursor;
}

void Display::SetCursor(POINT point) {
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_Cursor = point;
}

bool Display::SwapButtons() {
  std::lock_guard<std::mutex> guard(m_StateLock);
  return m_Swap;
}

void Display::SetSwapButtons(bool swapped) {
  std::lock_guard<std::mutex> guard(m_StateLock);
  m_Swap = swapped;
}

}  // namespace vost::user
