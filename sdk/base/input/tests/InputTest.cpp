/*
 * Exercises the keyboard, the mouse and the virtual buttons against a 320 by 240 window with
 * injected input. The fixture creates the window and registers the application before a test, and
 * undoes both afterwards. Key and Button inject one event and pump it at once, so it is already
 * delivered when the test calls Update, which begins the next frame. Events injected between two
 * updates therefore belong to the same frame.
 */
#include <gtest/gtest.h>

#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/base/window/Window.h"

#include <type_traits>

namespace VostGameSDK4th::Base::Input {
namespace {

using AppFrame::CAppManager;

// Each owns its implementation: a copy would delete it twice, so none can be made.
static_assert(!std::is_copy_constructible_v<CKeyboard> && !std::is_copy_assignable_v<CKeyboard>);
static_assert(!std::is_copy_constructible_v<CMouse> && !std::is_copy_assignable_v<CMouse>);

// The calling thread's application: a shown window, active unless a test says otherwise.
class WindowApp : public AppFrame::IAppBase {
 public:
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return true; }
  void RequestQuit() override {}
  AppFrame::IWindow* GetWindow() override { return &window; }
  HWND GetHWnd() override { return window.GetHWnd(); }
  Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }
  AppFrame::CWindow window;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppFrame::CWindowInfo info;
    info.m_Width = 320;
    info.m_Height = 240;
    // A failed assertion here ends SetUp and keeps the test body from running, so no test works
    // with a window that was not created.
    ASSERT_TRUE(app.window.Create(&info));
    CAppManager::GetInstance()->RegisterAppBase(&app);
    m_hWnd = app.GetHWnd();
  }
  void TearDown() override {
    // Unregistered first, so the manager no longer holds the application when its window is
    // destroyed.
    CAppManager::GetInstance()->UnregisterAppBase(&app);
    app.window.Destroy();
  }
  // Delivers what was injected, as the application thread's pump would.
  static void Pump() {
    VostFlushDisplayEvents();
    MSG msg;
    // PeekMessageA returns at once when the queue is empty, which ends the loop; GetMessageA would
    // wait there for another message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void Key(int vk, bool down) {
    VostInjectKey(m_hWnd, vk, down);
    Pump();
  }
  void Button(VostMouseButton button, bool down, int x = 10, int y = 10) {
    VostInjectMouseButton(m_hWnd, button, down, x, y);
    Pump();
  }
  WindowApp app;
  HWND m_hWnd = nullptr;
};

TEST_F(InputTest, KeyStatesAcrossFrames) {
  CKeyboard keyboard;
  Key('A', true);
  // State 1 is the frame of the push, 2 a held frame, 3 the frame of the release and 0 up. IsDown
  // covers 1 and 2 but not 3.
  struct Frame {
    bool release;
    int state;
  };
  // Held for three frames, then released.
  const Frame frames[] = {{false, 1}, {false, 2}, {false, 2}, {true, 3}, {false, 0}};
  for (const Frame& frame : frames) {
    if (frame.release) Key('A', false);
    ASSERT_TRUE(keyboard.Update());
    EXPECT_EQ(keyboard.GetState('A'), frame.state);
    EXPECT_EQ(keyboard.IsPush('A'), frame.state == 1);
    EXPECT_EQ(keyboard.IsDown('A'), frame.state == 1 || frame.state == 2);
    EXPECT_EQ(keyboard.IsRelease('A'), frame.state == 3);
  }
}

// A tap shorter than a frame (pressed and released between two updates) is a press in the next
// frame and a release in the one after, as a click between frames is.
TEST_F(InputTest, ATapBetweenFramesShowsForOneFrame) {
  CKeyboard keyboard;
  for (int key : {VK_SPACE, VK_RETURN, int('Z')}) {
    // Marks the frame boundary before the tap, so that the press and the release both fall between
    // this update and the next.
    keyboard.Update();
    Key(key, true);
    Key(key, false);
    // The held state 2 is missing: the tap goes from push to release directly.
    const int states[] = {1, 3, 0};
    for (int state : states) {
      ASSERT_TRUE(keyboard.Update());
      EXPECT_EQ(keyboard.GetState(key), state) << key;
    }
  }
}

TEST_F(InputTest, FrameGuardLastsTheGivenUpdates) {
  CKeyboard keyboard;
  Key(VK_SPACE, true);
  keyboard.Update();
  // The guard covers the two updates in the loop; the third ends it, and the key, held all along,
  // reads down again without a new event.
  keyboard.SetGuardFrame(2);
  for (int frame = 0; frame < 2; ++frame) {
    keyboard.Update();
    EXPECT_TRUE(keyboard.IsGuard());
    EXPECT_FALSE(keyboard.IsDown(VK_SPACE));
  }
  keyboard.Update();
  EXPECT_FALSE(keyboard.IsGuard());
  EXPECT_TRUE(keyboard.IsDown(VK_SPACE));
  // Long enough to outlast the test. Setting 0 lifts the guard at once, with no Update before the
  // next check.
  keyboard.SetGuardTime(60000);
  keyboard.Update();
  EXPECT_FALSE(keyboard.IsDown(VK_SPACE));
  keyboard.SetGuardTime(0);
  EXPECT_TRUE(keyboard.IsDown(VK_SPACE));
  Key(VK_SPACE, false);
}

TEST_F(InputTest, InactiveWindowReadsEverythingUp) {
  CKeyboard keyboard;
  Key(VK_RETURN, true);
  // Enter stays pressed while the focus leaves and returns. No second key event is injected, so
  // the push expected below comes from the return of the focus.
  VostInjectFocus(m_hWnd, false);
  Pump();
  keyboard.Update();
  EXPECT_FALSE(keyboard.IsDown(VK_RETURN));
  VostInjectFocus(m_hWnd, true);
  Pump();
  keyboard.Update();
  EXPECT_TRUE(keyboard.IsPush(VK_RETURN));  // held keys show pushed in the first active frame
  Key(VK_RETURN, false);
}

TEST_F(InputTest, SwappedButtonsKeepCodeOneThePrimaryButton) {
  CKeyboard keyboard;
  VostSetSwapMouseButtons(true);
  Button(VostButtonRight, true);
  keyboard.Update();
  EXPECT_TRUE(keyboard.IsDown(VK_LBUTTON));
  EXPECT_FALSE(keyboard.IsDown(VK_RBUTTON));
  // The swap is not tied to the fixture's window and TearDown does not undo it, so the test
  // restores it. EXPECT checks do not leave the test, so these lines run even after a failed one.
  Button(VostButtonRight, false);
  VostSetSwapMouseButtons(false);
}

TEST_F(InputTest, AClickBetweenFramesShowsForOneFrame) {
  CMouse mouse;
  // Press and release both precede the first update, yet the click shows as a push in that frame
  // and as a release in the next.
  Button(VostButtonLeft, true);
  Button(VostButtonLeft, false);
  mouse.Update();
  EXPECT_TRUE(mouse.IsPushL());
  EXPECT_TRUE(mouse.IsDown(MOUSE_L));
  mouse.Update();
  EXPECT_TRUE(mouse.IsReleaseL());
  EXPECT_FALSE(mouse.IsDown(3));  // no such button
  Button(VostButtonMiddle, true);
  mouse.Update();
  // The first update sees the push, the second a held button, so down is true and push is false.
  mouse.Update();
  EXPECT_TRUE(mouse.IsDownM());
  EXPECT_FALSE(mouse.IsPushM());
  Button(VostButtonMiddle, false);
}

TEST_F(InputTest, WheelCountsWholeNotchesTowardsTheUser) {
  CMouse mouse;
  struct Case {
    int delta;
    int notches;
  };
  // A notch is 120 and the sign is turned round: -120 gives 1, 240 gives -2, and the half notch 60
  // is cut to 0.
  const Case cases[] = {{-120, 1}, {240, -2}, {60, 0}};
  for (const Case& c : cases) {
    VostInjectMouseMove(m_hWnd, 5, 5);
    VostInjectWheel(m_hWnd, c.delta);
    Pump();
    mouse.Update();
    EXPECT_EQ(mouse.GetWheel(), c.notches) << c.delta;
  }
  // With no wheel event since the last update the count is 0 again: it does not add up over
  // frames.
  mouse.Update();
  EXPECT_EQ(mouse.GetWheel(), 0);
}

TEST_F(InputTest, LeavingTheClientAreaForgetsTheHold) {
  CMouse mouse;
  Button(VostButtonLeft, true, 20, 20);
  mouse.Update();
  EXPECT_TRUE(mouse.IsDownL());
  // Left of and above the client area's origin, converted because SetCursorPos takes screen
  // coordinates. No Pump follows, so the hold has to end without the test delivering a message.
  POINT outside{-50, -50};
  ClientToScreen(m_hWnd, &outside);
  SetCursorPos(outside.x, outside.y);
  mouse.Update();
  EXPECT_FALSE(mouse.IsDownL());
  VostInjectMouseMove(m_hWnd, 20, 20);
  Pump();
  mouse.Update();
  EXPECT_FALSE(mouse.IsDownL());  // only a new press counts again
  // Release and press fall into one frame and still read as a push, because the earlier hold was
  // already forgotten.
  Button(VostButtonLeft, false, 20, 20);
  Button(VostButtonLeft, true, 20, 20);
  mouse.Update();
  EXPECT_TRUE(mouse.IsPushL());
  Button(VostButtonLeft, false, 20, 20);
}

TEST_F(InputTest, PositionIsInClientCoordinatesUnlessGuarded) {
  CMouse mouse;
  VostInjectMouseMove(m_hWnd, 33, 44);
  Pump();
  // Read without an Update: the position does not wait for the next frame.
  POINT position = mouse.GetPos();
  EXPECT_EQ(position.x, 33);
  EXPECT_EQ(position.y, 44);
  ASSERT_TRUE(mouse.SetPosXY(7, 8));
  int x, y;
  mouse.GetPosXY(&x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  // The guard hides the position at once, before any update, and gives (0, 0) instead of the (7,
  // 8) just set.
  mouse.SetGuardFrame(1);
  position = mouse.GetPos();
  EXPECT_EQ(position.x, 0);
  EXPECT_EQ(position.y, 0);
  mouse.Release();
  EXPECT_FALSE(mouse.IsEnable());
  EXPECT_FALSE(mouse.Update());
}

TEST_F(InputTest, VirtualButtonsFollowKeyboardAndMouse) {
  CKeyboard keyboard;
  CMouse mouse;
  // Declared after the devices it points to, so it is destroyed before them.
  CVirtualKey keys;
  keys.Bind(0, &mouse, MOUSE_L);
  keys.Bind(0, &keyboard, VK_RETURN);
  Key(VK_RETURN, true);
  keyboard.Update();
  mouse.Update();
  EXPECT_TRUE(keys.IsPush(0));
  // Both changes fall into one frame: the mouse answers IsDown and the keyboard answers IsRelease,
  // so the same virtual button is down and released together.
  Key(VK_RETURN, false);
  Button(VostButtonLeft, true);
  keyboard.Update();
  mouse.Update();
  EXPECT_TRUE(keys.IsDown(0));
  EXPECT_TRUE(keys.IsRelease(0));  // the keyboard released in the frame the mouse pushed
  Button(VostButtonLeft, false);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Input
