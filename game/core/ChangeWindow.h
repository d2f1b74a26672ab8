// The game's six window sizes and the listeners that rebuild themselves around a window change.
#pragma once

#include "game/core/GameConfigSlot.h"
#include "sdk/base/thread/CriticalSection.h"

#include <vector>

namespace Velmora {

// Codes: 10 x aspect class (0 16:9, 1 4:3) + size class (0 1280 wide, 1 1024, 2 800).
enum WindowType : int {
  WINDOW_1280x720 = 0,
  WINDOW_1024x576 = 1,
  WINDOW_800x450 = 2,
  WINDOW_1280x960 = 10,
  WINDOW_1024x768 = 11,
  WINDOW_800x600 = 12,
};

inline constexpr int kWindowSizeCount = 6;

struct WindowSize {
  int type;
  int width;
  int height;
};

// In size-index order (the first-start scene's buttons, the probe rows).
inline constexpr WindowSize kWindowSizes[kWindowSizeCount] = {
    {WINDOW_1280x720, 1280, 720}, {WINDOW_1024x576, 1024, 576}, {WINDOW_800x450, 800, 450},
    {WINDOW_1280x960, 1280, 960}, {WINDOW_1024x768, 1024, 768}, {WINDOW_800x600, 800, 600},
};

// The client size of a window type; false for codes outside the table.
bool GetWindowTypeSize(int type, int& width, int& height);
// The size index 0..5 of a window type; -1 for codes outside the table.
int WindowSizeIndex(int type);

// Which window sizes a desktop whose windows have a client area of at most `roomWidth` x
// `roomHeight` can show: those that fit whole; where none does, the smallest of each shape, which
// the window shows scaled down.
void UsableWindowSizes(int roomWidth, int roomHeight, bool (&usable)[kWindowSizeCount]);
// Whether no window size fits whole in such a room.
bool IsRoomBelowEveryWindowSize(int roomWidth, int roomHeight);
// The window type shown for `type` where size index i is usable when usable[i]: the type itself
// where it is (or is none of the six), else the largest usable size of its shape, else the
// largest usable one of the other, else the smallest of its shape.
int FittingWindowType(int type, const bool (&usable)[kWindowSizeCount]);
// The same in a room of that size (UsableWindowSizes).
int FittingWindowType(int type, int roomWidth, int roomHeight);
// The window type a start shows where it fits: the player's choice, kept while a smaller desktop
// shows another; a configuration with no type in use yet (fresh settings) has no choice either.
inline int SavedWindowChoice(int chosenType, int currentType) {
  return WindowSizeIndex(currentType) >= 0 && WindowSizeIndex(chosenType) >= 0 ? chosenType : currentType;
}

class IChangeWindow {
 public:
  // Before the device and the talk managers go: save state, release device objects.
  virtual void OnPreChangeWindow() = 0;
  // After the new device and main talk manager exist: rebuild.
  virtual void OnPostChangeWindow() = 0;
  // After every listener has rebuilt.
  virtual void OnReloadWindow() {}
  virtual ~IChangeWindow() = default;
};

class CChangeWindowManager {
 public:
  static CChangeWindowManager& GetInstance();
  virtual ~CChangeWindowManager() = default;
  CChangeWindowManager(const CChangeWindowManager&) = delete;
  CChangeWindowManager& operator=(const CChangeWindowManager&) = delete;

  // Both are ignored while a notification runs.
  void Register(IChangeWindow* listener);
  void Unregister(IChangeWindow* listener);
  void NotifyPreChange() { _Notify(&IChangeWindow::OnPreChangeWindow); }
  void NotifyPostChange() { _Notify(&IChangeWindow::OnPostChangeWindow); }
  void NotifyReload() { _Notify(&IChangeWindow::OnReloadWindow); }
  // The size of index 0-5 fits on a screen of that size.
  static bool IsEnableWindowSize(int screenWidth, int sizeIndex, int screenHeight);

 private:
  CChangeWindowManager() = default;
  void _Notify(void (IChangeWindow::*operation)());

  std::vector<IChangeWindow*> m_Listeners;
  bool m_Notifying = false;
  VostGameSDK4th::Base::Thread::CCriticalSection m_Lock;
};

}  // namespace Velmora
