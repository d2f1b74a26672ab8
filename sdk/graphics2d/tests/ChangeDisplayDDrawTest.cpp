/*
 * Drives CChangeDisplayDDraw through mode changes without touching a real display. A fake
 * application supplies the window handle, CDirectDrawManager holds the DirectDraw object for that
 * handle, and a recorder installed as the display mode target counts what reaches it. The
 * application and the DirectDraw object have to be in place before the changer is constructed;
 * without them the changer still works, but as the plain Win32 one.
 */
#include <gtest/gtest.h>

#include "sdk/base/app/AppManager.h"
#include "sdk/graphics2d/ddraw/ChangeDisplayDDraw.h"
#include "sdk/graphics2d/ddraw/DirectDraw.h"
#include "sdk/graphics2d/surface/Surface.h"

using namespace VostGameSDK4th::Base::AppFrame;
using VostGameSDK4th::Base::Graphics::Graphics2D::CDirectDrawManager;

namespace {

// A made-up handle: it serves as a key and for comparison, with no window behind it.
HWND AppWindow() { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x7A00)); }

// The calling thread's application, answering with a window of its own.
class FakeApp : public IAppBase {
 public:
  FakeApp() { CAppManager::GetInstance()->RegisterAppBase(this); }
  ~FakeApp() override { CAppManager::GetInstance()->UnregisterAppBase(this); }
  void Main() override {}
  bool Run() override { return true; }
  void Close() override {}
  void ForceClose() override {}
  bool PumpMessage() override { return true; }
  void RequestQuit() override {}
  IWindow* GetWindow() override { return nullptr; }
  HWND GetHWnd() override { return AppWindow(); }
  VostGameSDK4th::Base::Timer::CIntervalTimer* GetIntervalTimer() override { return nullptr; }
};

// Stands in for the display from construction to destruction. Width 123 is the one mode it
// refuses, and a refused attempt is still counted in sets.
struct ModeRecorder : VostDisplayModeTarget {
  ModeRecorder() { VostSetDisplayModeTarget(this); }
  ~ModeRecorder() override { VostSetDisplayModeTarget(nullptr); }
  bool SetMode(HWND, DWORD width, DWORD, DWORD) override { return ++sets, width != 123; }
  bool RestoreMode(HWND) override { return ++restores, true; }
  int DesktopBitsPerPixel() override { return 32; }
  int sets = 0, restores = 0;
};

TEST(ChangeDisplayDDraw, SwitchesThroughExclusiveMode) {
  FakeApp app;
  ModeRecorder recorder;
  ASSERT_TRUE(CDirectDrawManager::GetInstance().Initialize(AppWindow()));
  {
    // The inner block ends the changer's life while app and recorder are still there, so the
    // restore made by its destructor can be counted below.
    CChangeDisplayDDraw changer;
    EXPECT_EQ(changer.GetType(), 2);
    EXPECT_TRUE(changer.Reset());  // nothing changed yet
    ASSERT_TRUE(changer.ChangeDisplay(800, 600, 32));
    EXPECT_TRUE(changer.IsChanged());
    EXPECT_TRUE(CDirectDrawManager::GetInstance().GetDirectDraw(AppWindow())->m_FullScreen);
    ASSERT_TRUE(changer.Reset());
    EXPECT_FALSE(changer.IsChanged());
    EXPECT_FALSE(CDirectDrawManager::GetInstance().GetDirectDraw(AppWindow())->m_FullScreen);
    EXPECT_EQ(recorder.restores, 1);
    // A refused mode fails but leaves the changer marked as changed, so Reset still restores.
    EXPECT_FALSE(changer.ChangeDisplay(123, 45, 32));
    EXPECT_TRUE(changer.IsChanged());
    EXPECT_TRUE(changer.ChangeDisplay(800, 600, 16));
  }
  // The destructor put the mode back.
  EXPECT_EQ(recorder.sets, 3);
  // One restore came from the explicit Reset, the other from the destructor. The three sets are
  // 800x600x32, the refused 123x45 and 800x600x16.
  EXPECT_EQ(recorder.restores, 2);
  {
    CChangeDisplayDDraw changer;
    // Taking the object away after the changer was built shows that a change then fails instead of
    // using the old object.
    CDirectDrawManager::GetInstance().Finalize(AppWindow());
    EXPECT_FALSE(changer.ChangeDisplay(800, 600, 32));  // its DirectDraw object is gone
  }
}

TEST(ChangeDisplayDDraw, WithoutDirectDrawActsAsTheWin32Changer) {
  CChangeDisplayDDraw noWindow;  // this thread has no application window
  EXPECT_EQ(noWindow.GetType(), 2);
  EXPECT_TRUE(noWindow.IsSupported(640, 480, 0));
  EXPECT_FALSE(noWindow.IsChanged());
  FakeApp app;
  CChangeDisplayDDraw noDirectDraw;
  EXPECT_TRUE(noDirectDraw.Reset());
  EXPECT_FALSE(noDirectDraw.IsChanged());
}

TEST(ChangeDisplayDDraw, SurfacesBelongToTheApplicationWindow) {
  FakeApp app;
  VostGameSDK4th::Base::Graphics::Graphics2D::CSurface surface;
  EXPECT_EQ(surface.GetHWnd(), AppWindow());
}

}  // namespace
