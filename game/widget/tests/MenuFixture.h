// A window of a chosen client size on a desktop of a chosen size, with the software device, the
// menu pictures written as small BMP files of known sizes and colours, and an application
// double that records scene changes and sounds and takes its input from injected mouse events.
#pragma once

#include "game/core/GameKey.h"
#include "game/widget/MenuApp.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace MenuTesting {

namespace Input = VostGameSDK4th::Base::Input;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

class RecordingApp : public IMenuApp {
 public:
  RecordingApp() {
    config.SetDefaultConfig();
    keys.Bind(GK_OK, &mouse, Input::MOUSE_L);
    keys.Bind(GK_NO, &mouse, Input::MOUSE_R);
  }
  VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() override { return config; }
  Input::CVirtualKey& GetVirtualKey() override { return keys; }
  Input::IMouse& GetMouse() override { return mouse; }
  bool IsSceneBusy() override { return busy; }
  void JumpScene(int kind, int transition, int frames) override {
    calls.push_back("jump " + std::to_string(kind) + " " + std::to_string(transition) + " " + std::to_string(frames));
  }
  void PopScene() override { calls.push_back("pop"); }
  void PlaySystemSound0() override { calls.push_back("sound0"); }
  void PlaySystemSound1() override { calls.push_back("sound1"); }
  void PlaySystemSound2() override { calls.push_back("sound2"); }
  bool HasStoryToSave() override { return storyRunning; }
  // The calls since the last take.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  VostGameSDK4th::GameLibrary::CConfigData config;
  Input::CVirtualKey keys;
  Input::CMouse mouse;
  bool busy = false;
  bool storyRunning = false;
  std::vector<std::string> calls;
};

// A picture of one colour, or of one colour per equal row or column band.
struct Picture {
  const char* file;
  int width, height;
  std::vector<D3DCOLOR> bands;  // one colour: the whole picture
  bool vertical = false;        // bands are rows (true) or columns (false)
};

class MenuFixture : public Graphics3DTesting::GraphicsFixture {
 protected:
  void Open(int clientWidth, int clientHeight, int desktopWidth = 1920, int desktopHeight = 1080) {
    // Again for another desktop: the device of a window does not outlive a display change.
    m_Menu.reset();
    m_Frame.reset();
    CloseWindow();
    Graphics3DTesting::Machine machine;
    machine.width = desktopWidth;
    machine.height = desktopHeight;
    UseMachine(machine);
    m_App = std::make_unique<Graphics3DTesting::TestApp>();
    ASSERT_TRUE(m_App->Open("MenuTest", clientWidth, clientHeight));
    Activate();
    m_Frame = std::make_unique<G3D::CDirect3DDrawFrame>();
    m_Menu = std::make_unique<RecordingApp>();
    if (!m_SavedFolder[0]) GetCurrentDirectoryA(sizeof m_SavedFolder, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedFolder);
    m_Menu.reset();
    GraphicsFixture::TearDown();
  }

  void Write(const Picture& picture) {
    std::vector<std::vector<bmpfixture::Pixel>> rows(picture.height, std::vector<bmpfixture::Pixel>(picture.width));
    const int bands = int(picture.bands.size());
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const int band = picture.vertical ? y * bands / picture.height : x * bands / picture.width;
        const D3DCOLOR c = picture.bands[band];
        rows[y][x] = bmpfixture::Pixel{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
      }
    std::filesystem::create_directories(m_Folder.Path("obj"));
    m_Folder.Write(picture.file, bmpfixture::MakeBmp(rows, 24));
  }

  // Delivers what was injected to the window.
  void PumpMessages() {
    VostFlushDisplayEvents();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // Delivers what was injected, then polls the mouse, as one frame of the main loop begins.
  void Input() {
    PumpMessages();
    m_Menu->mouse.Update();
  }
  void MoveTo(int x, int y) {
    VostInjectMouseMove(Window(), x, y);
    Input();
  }
  // A press and release of the button at (x, y): the press frame, then the release frame.
  void Press(VostMouseButton button, int x, int y) {
    VostInjectMouseButton(Window(), button, true, x, y);
    Input();
  }
  void Release(VostMouseButton button, int x, int y) {
    VostInjectMouseButton(Window(), button, false, x, y);
    Input();
  }
  // Move, press and release at (x, y), `frame` run after each as the main loop runs its frames.
  template <class Frame>
  void ClickOverFrames(int x, int y, VostMouseButton button, Frame frame) {
    VostInjectMouseMove(Window(), x, y);
    frame();
    VostInjectMouseButton(Window(), button, true, x, y);
    frame();
    VostInjectMouseButton(Window(), button, false, x, y);
    frame();
  }

  // One frame's drawing over a cleared target.
  template <class Drawing>
  void DrawFrame(D3DCOLOR background, Drawing draw) {
    ASSERT_TRUE(Device()->BeginScene());
    Device()->ClearTarget(background);
    draw();
    Device()->EndScene();
  }
  uint32_t Pixel(int x, int y) {
    const SIZE size = Device()->GetScreenSize();
    return ReadTarget()[size_t(y) * size.cx + x] & 0xFFFFFF;
  }

  bmpfixture::Folder m_Folder;
  char m_SavedFolder[4096] = {};
  std::unique_ptr<RecordingApp> m_Menu;
};

}  // namespace MenuTesting
