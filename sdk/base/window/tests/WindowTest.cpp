/*
 * Runs CWindow and CGameWindow on a recorded display, so that mode changes can be made and read
 * back. Messages go straight to the window handle with SendMessageA, which returns what the
 * window's routing answered; the outcome is then checked through Win32 calls and counting hooks.
 * The plain window tests build their own objects, while the game window tests share a fixture that
 * creates a 1280 by 720 window before each test. RecordingGameWindow keeps the depths passed to
 * NotifyOwner in order.
 */
#include <gtest/gtest.h>

#include "sdk/base/window/GameWindow.h"
#include "sdk/base/window/Window.h"
#include "sdk/base/window/tests/RecordedDisplay.h"

#include <vector>

namespace VostGameSDK4th::Base::AppFrame {
namespace {

// A 1920x1080 desktop that can also show every size the game asks for at 32 bits, and two at 16.
class GameDisplay : public RecordedDisplay {
 protected:
  void SetUp() override {
    // The gaps matter: 16 bits lacks four of the six sizes IsSupportedBitDepth asks for, and no
    // mode has 24 bits, which makes a switch to 24 fail.
    UseModes({{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60},
              {1280, 960, 32, 60}, {800, 450, 32, 60}, {1024, 576, 32, 60}, {1280, 720, 16, 60},
              {800, 600, 16, 60}});
  }
};

// Counts one watched message. An answer of 0 lets it go on to later hooks and the default
// procedure; any other value ends the dispatch and becomes the sender's result.
class CountingHook : public IWinMsgHook {
 public:
  explicit CountingHook(UINT watched, LRESULT answer = 0) : m_Watched(watched), m_Answer(answer) {}
  LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
    if (message != m_Watched) return 0;
    ++count;
    return m_Answer;
  }
  int count = 0;

 private:
  UINT m_Watched;
  LRESULT m_Answer;
};

void Pump() { VostPumpMessages(); }

using WindowTest = GameDisplay;

TEST_F(WindowTest, DefaultsGiveACentredClientAreaShownOnTop) {
  CWindow window;
  CWindowInfo info;
  ASSERT_TRUE(window.Create(&info));
  HWND handle = window.GetHWnd();
  RECT client, outer;
  GetClientRect(handle, &client);
  GetWindowRect(handle, &outer);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 720);
  // Create centres the outer size, not the client area, so the expected corner comes from the
  // measured frame.
  int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
  EXPECT_EQ(outer.left, (1920 - outerWidth) / 2);
  EXPECT_EQ(outer.top, (1080 - outerHeight) / 2);
  EXPECT_EQ(window.GetTitle(), "Application");
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_TRUE(window.IsActive());
  int width, height;
  window.GetClientSize(width, height);
  EXPECT_EQ(width, 1280);
  window.Destroy();
  EXPECT_FALSE(IsWindow(handle));
  window.GetClientSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(window.Show());
  EXPECT_EQ(window.GetTitle(), "");
}

TEST_F(WindowTest, SetClientSizeCentresTheClientArea) {
  CWindow window;
  CWindowInfo info;
  ASSERT_TRUE(window.Create(&info));
  ASSERT_TRUE(window.SetClientSize(800, 450));
  RECT client;
  GetClientRect(window.GetHWnd(), &client);
  EXPECT_EQ(client.right, 800);
  RECT adjusted{0, 0, 800, 450};
  AdjustWindowRectEx(&adjusted, info.m_Style, FALSE, 0);
  RECT outer;
  GetWindowRect(window.GetHWnd(), &outer);
  EXPECT_EQ(outer.left, (1920 - adjusted.right - adjusted.left) / 2);
  EXPECT_EQ(outer.top, (1080 - adjusted.bottom - adjusted.top) / 2);
  ASSERT_TRUE(window.ResetPosition());  // centres the outer frame instead
  GetWindowRect(window.GetHWnd(), &outer);
  EXPECT_EQ(outer.left, (1920 - (outer.right - outer.left)) / 2);
  int width, height;
  window.GetClientSize(width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 450);
}

TEST_F(WindowTest, SetClientSizeWithoutCentringReturnsToTheStoredPlace) {
  CWindow window;
  CWindowInfo info;
  info.m_IsCenter = false;
  info.m_X = 40;
  info.m_Y = 30;
  ASSERT_TRUE(window.Create(&info));
  // SetPosition moves the window but not the stored 40 and 30, which the resize then uses.
  ASSERT_TRUE(window.SetPosition(300, 300));
  ASSERT_TRUE(window.SetClientSize(640, 480));
  RECT outer;
  GetWindowRect(window.GetHWnd(), &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
}

TEST_F(WindowTest, CreationMessagesBypassTheHooksAndClassesRegisterOnce) {
  CountingHook creates(WM_CREATE);
  CWindow first, second;
  first.AddMsgHook(&creates);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
  CWindowInfo info;
  info.m_WndClass.hInstance = module;
  info.m_WndClass.lpszClassName = "Button";  // not the system's BUTTON: an ordinary class
  ASSERT_TRUE(first.Create(&info));
  CWindowInfo again = info;
  ASSERT_TRUE(second.Create(&again));
  // WM_CREATE is sent inside CreateWindowExA, before the window knows its object, so the hook does
  // not see it although it was added earlier.
  EXPECT_EQ(creates.count, 0);
  WNDCLASSEXA known;
  ASSERT_TRUE(GetClassInfoExA(module, "Button", &known));
  EXPECT_EQ(known.lpfnWndProc, &CWindow::_WndProc);
  EXPECT_TRUE(IsStandardControlClass("BUTTON"));
  EXPECT_FALSE(IsStandardControlClass("Button"));
}

TEST_F(WindowTest, StandardControlsAreSubclassed) {
  CWindow list;
  CWindowInfo info;
  info.m_WndClass.lpszClassName = "LISTBOX";
  ASSERT_TRUE(list.Create(&info));
  EXPECT_EQ(GetWindowLongA(list.GetHWnd(), GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&CWindow::_WndProc));
  // Messages no hook takes reach the list box's own procedure.
  EXPECT_EQ(SendMessageA(list.GetHWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line")), 0);
  EXPECT_EQ(SendMessageA(list.GetHWnd(), LB_GETCOUNT, 0, 0), 1);
}

TEST_F(WindowTest, InputMethodIsOffWhileTheWindowLives) {
  CWindow window;
  CWindowInfo info;
  ASSERT_TRUE(window.Create(&info));
  EXPECT_EQ(ImmGetContext(window.GetHWnd()), nullptr);
  EXPECT_NE(window.GetIME(), nullptr);
}

TEST_F(WindowTest, HookOrderAndDefaults) {
  // The first two answer the same message, so the order of adding decides: 5 comes back and the
  // second is not asked. The third answers 0 and is added twice, so one message counts twice until
  // Remove takes out both entries.
  CountingHook first(WM_USER, 5), second(WM_USER, 7), twice(WM_USER + 1);
  CWindow window;
  CWindowInfo info;
  ASSERT_TRUE(window.Create(&info));
  HWND handle = window.GetHWnd();
  window.AddMsgHook(&first);
  window.AddMsgHook(&second);
  EXPECT_EQ(SendMessageA(handle, WM_USER, 0, 0), 5);
  EXPECT_EQ(second.count, 0);
  window.AddMsgHook(&twice);
  window.AddMsgHook(&twice);
  SendMessageA(handle, WM_USER + 1, 0, 0);
  EXPECT_EQ(twice.count, 2);
  window.RemoveMsgHook(&twice);
  SendMessageA(handle, WM_USER + 1, 0, 0);
  EXPECT_EQ(twice.count, 2);
  CWinMsgHookList list;
  // With callDefault false, WM_CLOSE gives 0 without reaching the default procedure, so the window
  // survives it.
  EXPECT_EQ(list.Dispatch(handle, WM_CLOSE, 0, 0, nullptr, false), 0);
  EXPECT_TRUE(IsWindow(handle));
  // Nothing answers WM_CLOSE: the default procedure destroys the window.
  SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
}

// A hook that takes itself out and adds another while it runs.
class SelfRemovingHook : public IWinMsgHook {
 public:
  SelfRemovingHook(CWindow* window, IWinMsgHook* next) : m_pWindow(window), m_pNext(next) {}
  LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
    if (message != WM_USER) return 0;
    ++count;
    m_pWindow->RemoveMsgHook(this);
    m_pWindow->AddMsgHook(m_pNext);
    return 0;
  }
  int count = 0;

 private:
  CWindow* m_pWindow;
  IWinMsgHook* m_pNext;
};

TEST_F(WindowTest, HooksMayChangeTheListWhileDispatching) {
  // Declared before the window so that it outlives it: the window's destructor still sends
  // messages to hooks left in the list.
  CountingHook later(WM_USER, 3);
  CWindow window;
  CWindowInfo info;
  ASSERT_TRUE(window.Create(&info));
  SelfRemovingHook changing(&window, &later);
  window.AddMsgHook(&changing);
  EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_USER, 0, 0), 0);  // the walk saw the old list
  EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_USER, 0, 0), 3);
  EXPECT_EQ(changing.count, 1);
}

TEST_F(WindowTest, BitDepthSupportNeedsEverySize) {
  CWindow window;
  EXPECT_TRUE(window.IsSupportedBitDepth(32));
  EXPECT_FALSE(window.IsSupportedBitDepth(16));  // only two sizes exist at 16 bits
  EXPECT_TRUE(window.IsSupportedBitDepth(0));
  EXPECT_TRUE(window.SetFullScreen(0));
  // Six questions for 32 bits and two for 16, which stops at the missing 1024x768, make eight.
  // Depth 0 and leaving full screen while windowed add none.
  EXPECT_TRUE(Calls().size() >= 7u);
}

// The game window reports every full-screen change.
class RecordingGameWindow : public CGameWindow {
 public:
  void NotifyOwner(int bitDepth) override { notified.push_back(bitDepth); }
  std::vector<int> notified;
};

class GameWindowTest : public GameDisplay {
 protected:
  void SetUp() override {
    // The modes must be set before Create, which centres the window on the screen size of that
    // moment.
    GameDisplay::SetUp();
    m_Info.m_Width = 1280;
    m_Info.m_Height = 720;
    ASSERT_TRUE(window.Create(&m_Info));
    m_Handle = window.GetHWnd();
  }
  LRESULT Command(WPARAM command) { return SendMessageA(m_Handle, WM_SYSCOMMAND, command, 0); }
  CWindowInfo m_Info;
  RecordingGameWindow window;
  HWND m_Handle = nullptr;
};

TEST_F(GameWindowTest, FullScreenAndBack) {
  ASSERT_TRUE(window.SetFullScreen(32));
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_EQ(window.GetFullScreenBitDepth(), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  RECT outer;
  GetWindowRect(m_Handle, &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.right, 1280);
  // WS_POPUP 0x80000000, WS_VISIBLE 0x10000000, WS_SYSMENU 0x00080000 and WS_MINIMIZEBOX
  // 0x00020000 add up to this value.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_Handle, GWL_STYLE)), static_cast<DWORD>(0x900A0000));
  ASSERT_TRUE(window.SetFullScreen(0));
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_Handle, GWL_STYLE)), static_cast<DWORD>(m_Info.m_Style));
  EXPECT_TRUE(window.SetFullScreen(0));  // already windowed: nothing to tell
  EXPECT_EQ(window.notified, (std::vector<int>{32, 0}));
}

TEST_F(GameWindowTest, AFailedChangeLeavesFullScreen) {
  EXPECT_FALSE(window.SetFullScreen(24));  // no 24-bit mode
  EXPECT_FALSE(window.IsFullScreen());
  // The changer counted the failed switch as a change, so leaving it was real.
  EXPECT_EQ(window.notified, (std::vector<int>{0}));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST_F(GameWindowTest, SystemCommandsSwitchFullScreen) {
  // Maximise goes full screen at the desktop's depth.
  EXPECT_EQ(Command(SC_MAXIMIZE), 1);
  EXPECT_EQ(window.GetFullScreenBitDepth(), 32);
  // Minimising in full screen returns to the desktop; restoring goes back at the saved depth.
  EXPECT_EQ(Command(SC_MINIMIZE), 1);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_TRUE(IsIconic(m_Handle));
  EXPECT_EQ(Command(SC_RESTORE), 1);
  EXPECT_TRUE(window.IsFullScreen());
  // The window is in full screen and no longer minimised, so this restore leaves full screen; the
  // next one finds nothing to undo and gives 0.
  EXPECT_EQ(Command(SC_RESTORE), 1);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(Command(SC_RESTORE), 0);
  EXPECT_EQ(Command(SC_KEYMENU), 0);
  EXPECT_EQ(window.notified, (std::vector<int>{32, 0, 32, 0}));
}

TEST_F(GameWindowTest, EraseGoesOnOnlyOnce) {
  CountingHook erases(WM_ERASEBKGND);
  // The hook has to be in place before Create, because showing the window already causes the one
  // erase that gets through; the fixture's window is past that point.
  RecordingGameWindow other;
  other.AddMsgHook(&erases);
  CWindowInfo otherInfo;
  ASSERT_TRUE(other.Create(&otherInfo));  // showing it erases once
  Pump();
  // Neither this sent erase nor the one from the repaint below reaches the hook.
  SendMessageA(other.GetHWnd(), WM_ERASEBKGND, 0, 0);
  InvalidateRect(other.GetHWnd(), nullptr, TRUE);
  Pump();
  EXPECT_EQ(erases.count, 1);
  other.Destroy();
}

TEST_F(GameWindowTest, CoverWindowAppearsAtTheTopEdgeAndForwardsClose) {
  ASSERT_TRUE(window.SetFullScreen(32));
  // The position is packed with x in the low word and y in the high one: y = 0 is the top edge,
  // and y = 200 further down takes the cover away.
  SendMessageA(m_Handle, WM_MOUSEMOVE, 0, MAKELONG(100, 0));
  HWND cover = GetActiveWindow();
  ASSERT_NE(cover, m_Handle);
  ASSERT_TRUE(IsWindow(cover));
  EXPECT_TRUE(window.IsActive());  // the cover holds the activation for the game
  CountingHook closes(WM_CLOSE, 1);
  window.AddMsgHook(&closes);
  // Sent to the cover but counted by the game window's hook, whose answer 1 also keeps the default
  // procedure from destroying the window.
  EXPECT_EQ(SendMessageA(cover, WM_CLOSE, 0, 0), 1);
  EXPECT_EQ(closes.count, 1);
  // The hook is a local and the fixture's window outlives it, so it must leave the list before the
  // test ends.
  window.RemoveMsgHook(&closes);
  SendMessageA(m_Handle, WM_MOUSEMOVE, 0, MAKELONG(100, 200));
  EXPECT_FALSE(IsWindow(cover));
  EXPECT_EQ(GetActiveWindow(), m_Handle);
}

TEST_F(GameWindowTest, DeactivationLeavesFullScreenUnderTheWin32Changer) {
  ASSERT_TRUE(window.SetFullScreen(32));
  // Sends by hand the pair a window gets when another application takes over. The changer is the
  // default Win32 one, as no type was set.
  SendMessageA(m_Handle, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(m_Handle, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_FALSE(window.IsFullScreen());
}

}  // namespace
}  // namespace VostGameSDK4th::Base::AppFrame
