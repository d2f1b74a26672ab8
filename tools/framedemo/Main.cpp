// A small program on the application frame: its window on an application thread of its own,
// frames paced at 60 per second, keyboard and mouse, full screen on F11, a close question,
// and a shut-down that waits for every framework thread.
//   framedemo            runs until the window is closed (Esc asks too)
//   framedemo --frames N closes itself after N frames and prints the rate it kept
#include "platform/win32/Windows.h"
#include "sdk/base/app/DebugWindowApplication.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/FPSTimer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "tools/common/ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace VostGameSDK4th::Base;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr DWORD kFramesPerSecond = 60;

// A bar sweeping across a gradient, and a square where the mouse is (white while pressed).
void Draw(std::vector<DWORD>& pixels, DWORD frame, POINT mouse, bool pressed) {
  int bar = static_cast<int>(frame * 4 % kWidth);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      DWORD shade = static_cast<DWORD>(x * 255 / kWidth);
      bool inBar = x >= bar && x < bar + 16;
      bool inCursor = x >= mouse.x - 4 && x < mouse.x + 4 && y >= mouse.y - 4 && y < mouse.y + 4;
      pixels[y * kWidth + x] = inCursor ? (pressed ? 0xFFFFFF : 0xFF4040) : inBar ? 0x40C0FF : (shade << 8) | 0x20;
    }
}

class CDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CDemoFrame(DWORD frameLimit) : m_FrameLimit(frameLimit) {}

  void Main() override {
    Timer::CFPSTimer pacing;
    pacing.SetFPS(kFramesPerSecond);
    pacing.Reset();
    Input::CKeyboard keyboard;
    Input::CMouse mouse;
    std::vector<DWORD> pixels(kWidth * kHeight);
    DWORD frames = 0, drawn = 0, start = timeGetTime();
    while (PumpMessage()) {
      pacing.BeginFrame();
      keyboard.Update();
      mouse.Update();
      if (keyboard.IsPush(VK_ESCAPE)) Close();
      if (keyboard.IsPush(VK_F11)) SetFullScreen(IsFullScreen() ? 0 : 32);
      pacing.CheckFrame();
      if (!pacing.IsSkipDraw()) {
        Draw(pixels, frames, mouse.GetPos(), mouse.IsDownL());
        VostPresentToWindow(GetHWnd(), pixels.data(), kWidth, kHeight, kWidth * 4, FALSE);
        ++drawn;
      }
      if (++frames == m_FrameLimit) ForceClose();
      pacing.Wait();
    }
    DWORD elapsed = timeGetTime() - start;
    std::printf("%lu frames (%lu drawn) in %lu ms: %.1f frames per second\n", static_cast<unsigned long>(frames),
                static_cast<unsigned long>(drawn), static_cast<unsigned long>(elapsed),
                elapsed ? frames * 1000.0 / elapsed : 0.0);
  }

 private:
  DWORD m_FrameLimit;
};

// The title of cfg/init.ini, or the demo's own when there is none.
std::string WindowTitle() {
  const std::string title = AppFrame::CInitializerScript::GetString("WindowTitle");
  return title.empty() ? "VostGameSDK4th フレーム" : title;
}

class CDemoApp : public AppFrame::CGameAppBase {
 public:
  explicit CDemoApp(DWORD frameLimit) : m_FrameLimit(frameLimit) {}
  ~CDemoApp() override { Stop(); }

  void Main() override {
    ToolApp::CarryExceptions([this] {
      CDemoFrame frame(m_FrameLimit);
      frame.Run();
    });
  }
  void GetWindowInfo(AppFrame::CWindowInfo* info) override {
    info->m_Title = WindowTitle();
    info->m_Width = kWidth;
    info->m_Height = kHeight;
  }
  bool ConfirmClose() override {
    return MessageBoxA(GetHWnd(), "終了しますか？", "確認", MB_YESNO | MB_ICONQUESTION) == IDYES;
  }

 private:
  DWORD m_FrameLimit;
};

}  // namespace

constexpr char kUsage[] =
    "usage: framedemo [--frames N]\nThe application frame in a window (keyboard, mouse, F11 full screen, a close question),\n"
    "until the window is closed or for N frames; the settings are read from cfg\\init.ini in the\n"
    "folder it is started in.\n";

// The framework's start-up order: settings, one running copy (by executable and by product),
// the log, the application thread, then the wait for every framework thread.
static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 0, {{"--frames", 1, true}});
  const DWORD frameLimit = DWORD(arguments.Count("--frames", 0, 0));
  const auto initializer =
      std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  Timer::CTimerInitializer::GetInstance();
  int exitCode = 0;
  {
    AppFrame::CSingleApp single;
    Thread::CMutex product;
    bool first = single.Create() && product.Create(AppFrame::CInitializerScript::GetString("AppName").c_str()) == 1;
    if (first) {
      auto* log = Auxiliary::CDebugWindow::GetInstance();
      log->SetFileLogging(true);
      log->_RotateLog();
      if (AppFrame::CInitializerScript::GetInt("DebugMode") != 0) Auxiliary::CDebugWindowApplication::Enable();
      DebugLog("framedemo: %s", WindowTitle().c_str());
      const auto app = std::make_unique<CDemoApp>(frameLimit);
      if (!app->Run()) exitCode = 1;
      Thread::CThreadManager::GetInstance()->WaitAll();
    }
  }
  return exitCode;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
