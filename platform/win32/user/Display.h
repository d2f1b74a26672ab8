// The display thread: it owns SDL, creates and changes the SDL windows that show the
// process's top-level windows, turns SDL events into window messages, keeps the input state
// that GetKeyboardState and GetCursorPos answer from, and knows the display's modes.
#pragma once

#include "platform/win32/user/DisplayWait.h"
#include "platform/win32/user/FrameScaler.h"
#include "platform/win32/user/UserControl.h"
#include "platform/win32/user/WindowFit.h"
#include "platform/win32/user/WindowLoans.h"
#include "platform/win32/user/WindowTable.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vost::user {

class Display {
 public:
  // Starts the display thread on first use.
  static Display& Get();
  // Stops the display thread; later requests return without running.
  void Shutdown();
  // The window system's connection broke (its server ended), noticed on the display thread
  // inside a call to it: the thread stops talking to the window system for good. The task it
  // was running and every request from now on return without running, and the process is asked
  // to end as at the end of its session (SIGHUP: the console handlers' close event), so the
  // game ends as on a window close and saves on the way. Never returns: the window system's
  // library would end the process from the display thread, while other threads wait on it.
  [[noreturn]] void LoseWindowSystem();

  // Runs `task` on the display thread and returns when it is done; on the display thread
  // itself it runs at once.
  void Run(const std::function<void()>& task);
  // Queues `task` for the display thread, in order with the tasks of Run, and returns at once;
  // on the display thread itself it runs at once.
  void Post(std::function<void()> task);
  bool OnDisplayThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }
  bool IsHeadless() const { return m_Headless; }
  // Whether the window system's connection broke (LoseWindowSystem ran).
  bool IsLost();
  void Flush();

  // SDL windows of top-level windows (display thread, through Run).
  void CreateSdlWindow(const WindowPtr& window);
  void DestroySdlWindow(const WindowPtr& window);
  void SyncSdlWindow(const WindowPtr& window);
  void SyncAllWindows();
  // Frames go into the window's own picture (SDL's window surface, scaled to the window's size)
  // and are shown from there: no renderer, so no OpenGL stack is loaded to show them.
  // The fill is posted: the window's first picture costs tens of milliseconds on a fresh window
  // (its memory first touched, the window system's first copy), which the caller need not wait
  // for; its frames come after it in the queue.
  void FillBlack(const WindowPtr& window);
  // With `changed`, the frame last presented from these pixels, changed since only in those rows:
  // while the window's picture still holds it only they are copied and shown (nothing for none),
  // else it is presented whole.
  bool Present(const WindowPtr& window, const PixelRows& rows, const std::vector<RowSpan>* changed = nullptr);
  // The same without waiting: the frame is queued in order with the other tasks and shown when the
  // display thread comes to it, so its pixels must stay as they are until FrameTaken(the answer)
  // (0 when it will not be shown). With `changed`, the frame equals outside those rows the one
  // last presented from `shownPixels`.
  uint64_t QueuePresent(const WindowPtr& window, const PixelRows& rows, const void* shownPixels,
                        const std::vector<RowSpan>* changed);
  // The window's own picture lent for the rows of a frame of `width` x `height` that follows the
  // one last presented to it from `shownPixels` (see WindowLoans), with its row pitch in bytes; only
  // while the display thread has nothing queued, so what was asked of it before sees the picture
  // as it was. None where the window does not lend it now.
  void* BorrowPicture(HWND window, int width, int height, const void* shownPixels, int* pitch);
  // The borrowed picture handed back with the runs of rows `changed` written into it, queued to be
  // shown as QueuePresent's frames are: their ticket.
  uint64_t ShowBorrowedPicture(HWND window, int width, int height, const std::vector<RowSpan>& changed);
  // Copies the rows written into `window`'s borrowed picture since last read into `pixels` (none:
  // they are forgotten); false when there were none.
  bool ReadBackPicture(HWND window, void* pixels, int width, int height, int pitch) {
    return m_Loans.ReadBack(window, pixels, width, height, pitch);
  }
  // Whether the display thread is done with the frame queued as `ticket` (or will never show it).
  bool FrameTaken(uint64_t ticket);
  void WaitForFrame(uint64_t ticket);
  // Shows the window's last frame again, where the window system lost it, scaled to the window's
  // new size where it has one (display thread).
  void ShowKeptFrame(HWND window);
  // Reads back what the window shows (X8R8G8B8, top to bottom); false before its first frame.
  bool Capture(const WindowPtr& window, std::vector<uint32_t>& pixels, int& width, int& height);
  void Raise(HWND window);
  void WarpMouse(HWND window, POINT inside);
  // The SDL window showing `window` (or the top-level window it is a child of) while it is shown,
  // else none: a box that window raises names it as its parent.
  SDL_Window* ShownSdlWindowOf(HWND window);
  // The SDL window id of a window (0 without one), and the window of an id (display thread).
  uint32_t SdlIdOf(HWND window);
  WindowPtr WindowOfSdlId(uint32_t sdlId);
  // The largest client area a framed top-level window shows whole: the desktop less the window
  // manager's panels and the frame it drew last around a window (none before one was shown).
  SDL_Rect ClientRoom();
  // Whether a window is shown scaled down, being larger than the desktop (display thread).
  bool ShowsScaled(HWND window);
  // Display coordinates inside an SDL window to client coordinates (display thread) and back.
  POINT ToClient(const WindowPtr& window, int x, int y);
  POINT FromClient(const WindowPtr& window, int x, int y);
  // The window system's focus changes of a window (display thread). A loss counts only when the
  // window has not been hidden and shown again since it had the focus: the window system may
  // report the hidden window's lost focus after it is back, and a shown window is active unless
  // the window system says otherwise. Answers whether the change counts.
  bool NoteSystemFocus(HWND window, bool gained);
  // The window system's showing and hiding of a window (display thread), and whether its news of
  // the window minimised counts: it reports a hidden window minimised, and that news of the
  // program's own hiding, arriving after the window is shown again, would minimise it.
  void NoteSystemShown(HWND window, bool shown);
  bool MinimizeNewsCounts(HWND window);

  // Modes.
  std::vector<VostDisplayMode> Modes();
  VostDisplayMode CurrentMode();
  bool IsModeChanged();
  void SetMode(const std::optional<VostDisplayMode>& mode);
  // Moves after every change that can change CurrentMode, once the change is visible.
  unsigned long long ModeGeneration() const { return m_ModeGeneration.load(std::memory_order_acquire); }
  void UseRecordedDisplay(const std::vector<VostDisplayMode>& modes);
  void RecordCall(const VostDisplayCall& call);
  std::vector<VostDisplayCall> Calls();
  void ClearCalls();
  bool IsFullScreenWindow(DWORD style, const RECT& rect);

  // The input method on SDL. ClearComposition ends SDL's composition; SetTextInputRect places
  // the candidate list next to a rectangle of a top-level window's client area.
  void ClearComposition();
  // SDL's text input, on only while a window that takes text has the keyboard: an input method
  // in its composing mode would swallow the keys of every other window.
  void SetTextInput(bool on);
  void SetTextInputRect(const WindowPtr& window, const RECT& client);
  VostImeRecord ImeRecord();

  // Input state.
  std::array<BYTE, 256> Keys();
  // The keys as a once-a-frame reader sees them: a key pressed since the last such read reads as
  // down even when it was released before this one, so a tap shorter than a frame is not lost.
  std::array<BYTE, 256> ReadKeys();
  void SetKey(int virtualKey, bool down);
  POINT Cursor();
  void SetCursor(POINT point);
  bool SwapButtons();
  void SetSwapButtons(bool swapped);

 private:
  Display();
  void ThreadMain();
  bool InitializeSdl();
  void ReadRealModes();
  // The recorded modes when a test set them, else the real ones; the caller holds m_StateLock.
  const std::vector<VostDisplayMode>& KnownModes() const;
  void RunTasks();
  void DrainEvents();
  // The SDL side of a top-level window, touched only on the display thread.
  struct SdlWindow {
    HWND handle = nullptr;
    SDL_Window* window = nullptr;
    uint32_t id = 0;
    FrameScaler scaler;
    bool hasFrame = false;
    int frameWidth = 0;  // the window picture's size when the last frame went into it
    int frameHeight = 0;
    SDL_Surface* picture = nullptr;  // the picture the last frame went into
    SDL_Surface* current = nullptr;  // the picture SDL gave last, alive until it is asked again
    PixelRows shown{};               // that frame (no pixels after black)
    std::vector<uint32_t> kept;      // the last frame, kept from a picture SDL replaced
    bool shownBefore = false;
    std::vector<SDL_Rect> changedRects;  // kept between frames
    bool focusLossCounts = true;
    bool systemHidden = true;  // as the window system's news last said
    bool bordered = false;     // framed by the window manager
    RECT client{};             // the client area it shows, as the window's own coordinates say
    FrameBorders fittedFrame;  // the frame it was last sized and placed for
    bool scaled = false;       // shown smaller than its client area, which does not fit the desktop
  };
  SdlWindow* SdlWindowOf(HWND window);
  // A window's client size, and where its frames stand in its SDL window (display thread).
  struct Shown {
    LONG width = 0, height = 0;
    SDL_Rect inside{};
  };
  Shown ShownClient(const WindowPtr& window);
  // The part of the desktop windows stand on (display thread).
  SDL_Rect Desktop();
  // A window's frame: the window manager's where it draws one, as it said last (display thread).
  FrameBorders FrameOf(const SdlWindow& side);
  // Waits, at the first framed window shown on X11 while a window manager runs, until it tells
  // the window's frame, so that what fits is known from the start (display thread). A frame that
  // comes later, as from a window manager started after the game, is fitted when it comes.
  void AwaitFirstFrame(const SdlWindow& side);
  // Tells every top-level window that the room windows have on the desktop changed (the window
  // manager's frame did).
  void TellRoomChanged();
  // Sizes and places a window that is not full screen: its client area whole on the desktop with
  // its frame, scaled down where it is larger (display thread).
  void FitOnDesktop(SdlWindow& side);
  // The window's picture, taken back from a renderer first: SDL may replace it here.
  SDL_Surface* Picture(SdlWindow& sdl);
  // Copies the last frame out of the window's picture, which SDL is about to replace, and names
  // the copy as the frame shown (none where the picture does not hold it).
  void KeepShownFrame(SdlWindow& sdl);
  // Puts a frame (or black without one) into the window's picture and shows it.
  bool ShowFrame(SdlWindow& sdl, const PixelRows* frame);
  // Copies the frame's runs of rows `changed` into the window's picture, which holds the frame,
  // and shows them.
  bool ShowRows(SdlWindow& sdl, const PixelRows& frame, const std::vector<RowSpan>& changed);
  // Whether the window's picture is still the one the frame of `shown` (pixels and size) went into last.
  bool HoldsFrame(SdlWindow& sdl, const PixelRows& shown);
  // A frame into the window: only the rows `changed` where the window's picture holds the frame of
  // `shown`, else whole.
  bool ShowChanges(const WindowPtr& window, const PixelRows& frame, const PixelRows& shown,
                   const std::vector<RowSpan>* changed);
  // Shows the rows `changed` a renderer wrote into the window's borrowed picture.
  void ShowBorrowed(const WindowPtr& window, const PixelRows& frame, const std::vector<RowSpan>& changed);
  // A frame of QueuePresent, kept for the next one once shown: queueing allocates nothing.
  struct QueuedFrame {
    std::function<void()> task;
    WindowPtr window;
    PixelRows rows{};
    PixelRows shown{};
    bool whole = true;
    bool borrowed = false;  // written into the window's picture: only shown
    std::vector<RowSpan> changed;
    QueuedFrame* next = nullptr;
  };
  QueuedFrame* TakeSpareFrame();
  // Queues a frame made ready: its ticket, 0 when it will not be shown.
  uint64_t QueueFrame(QueuedFrame* frame);
  // Keeps a frame no longer queued for the next one (the caller holds m_TaskLock).
  void KeepSpareFrame(QueuedFrame* frame);
  void DestroySdl(HWND window);
  // Puts the task `place` gives (under the queue's lock) at the end of the queue; its place in the
  // order of every task queued (from 1), or 0 when the thread no longer runs tasks.
  uint64_t Queue(const std::function<std::function<void()>*()>& place);

  std::thread m_Thread;
  std::mutex m_TaskLock;
  std::condition_variable m_TaskDone;
  std::condition_variable m_TaskReady;  // a task queued or the stop asked, before SDL runs
  DisplayWait m_Wait;                   // the same while SDL runs, or the window system's news
  std::deque<std::function<void()>*> m_Tasks;
  std::function<void()>* m_Running = nullptr;  // the task the display thread is inside
  std::deque<std::function<void()>> m_Posted;  // the tasks of Post, in order, queued or running
  QueuedFrame* m_FramesFirst = nullptr;         // the frames of QueuePresent, in order, queued or running
  QueuedFrame* m_FramesLast = nullptr;
  QueuedFrame* m_SpareFrames = nullptr;         // shown, for the next ones
  std::deque<QueuedFrame> m_FrameRecords;       // every one made (a deque keeps them in place)
  uint64_t m_QueuedCount = 0;                   // tasks ever queued; a frame's ticket is its place
  uint64_t m_FinishedCount = 0;                 // tasks ever finished (or dropped)
  bool m_Started = false;
  bool m_Stop = false;
  bool m_Lost = false;  // the window system's connection broke: nothing runs any more
  bool m_Headless = true;
  std::map<HWND, SdlWindow> m_SdlWindows;  // display thread only
  FrameBorders m_LastFrame;                // display thread only
  bool m_FrameChanged = false;             // display thread only: the program not yet told
  bool m_WindowManagerCame = false;        // display thread only: the first frame came
  bool m_FrameAwaited = false;             // display thread only
  WindowLoans m_Loans;

  std::mutex m_StateLock;
  std::vector<VostDisplayMode> m_RealModes;
  std::vector<VostDisplayMode> m_RecordedModes;
  std::optional<VostDisplayMode> m_Mode;
  std::atomic<unsigned long long> m_ModeGeneration{1};
  std::vector<VostDisplayCall> m_Calls;
  VostImeRecord m_Ime{};
  std::array<BYTE, 256> m_Keys{};
  std::array<bool, 256> m_PressedUnread{};  // pressed since ReadKeys last ran
  POINT m_Cursor{0, 0};
  bool m_Swap = false;
};

}  // namespace vost::user
