// The demo game's script-driven frame in a begin scene on a tool's window, for the tools that
// show the frame headless: the demo data written to a folder that becomes the current folder and
// the user data folder, the window's devices handed to the frame, and frames run with a scripted
// cursor, written as BMP.
#pragma once

#include "tools/common/ToolApp.h"

#include "game/scene/BeginScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/sound/DirectSound.h"
#include "tools/demodata/DemoData.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace ToolApp {

// Where the cursor is in a frame and whether a button is held: the left one, or the right one.
struct ScriptedCursor {
  POINT at;
  bool down;
  bool right = false;
};

class CDemoFrameHost {
 public:
  CDemoFrameHost(AppFrame::CAppFrame& app, G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device,
                 Velmora::CBeginSceneBase& scene, VostGameSDK4th::Base::Input::CKeyboardWin32API& keyboard,
                 VostGameSDK4th::Base::Input::CMouseWin32API& mouse)
      : m_App(app), m_DrawFrame(drawFrame), m_Device(device), m_Scene(scene), m_Keyboard(keyboard), m_Mouse(mouse) {}

  Velmora::CBeginSceneBase& Scene() { return m_Scene; }
  G3D::CD3DDevice* Device() { return m_Device; }
  // Run ends after the frame it is in.
  void Stop() { m_Stopped = true; }

  // `frames` frames: `cursor(i)` places the cursor of frame i (and may act on the frame before
  // its update), `after(i)` follows the update; every `every`-th frame is written to
  // OUT/frame-NNN.bmp. The count written.
  template <class Cursor, class After>
  int Run(const std::string& out, int frames, int every, Cursor cursor, After after) {
    int written = 0;
    for (int i = 0; i < frames && !m_Stopped && m_App.PumpMessage(); ++i) {
      Update(cursor(i), [&] { after(i); });
      if (!Draw()) continue;
      if (i % every == 0) written += SaveFrame(m_Device, out, "frame", i, 3);
      m_DrawFrame.Present();
    }
    return written;
  }

  // One whole frame with the cursor there; false when the device could not draw.
  bool Frame(const ScriptedCursor& now) {
    Update(now, [] {});
    if (!Draw()) return false;
    m_DrawFrame.Present();
    return true;
  }

  // The cursor placed, the input read and the scene updated; `after` follows the update.
  template <class After>
  void Update(const ScriptedCursor& now, After after) {
    if (m_DrawFrame.IsDeviceLost()) {
      m_DrawFrame.RestoreDevice();
      m_Scene.Restore();
    }
    VostInjectMouseMove(m_App.GetHWnd(), now.at.x, now.at.y);
    _Hold(VostButtonLeft, now.down && !now.right, m_LeftDown, now.at);
    _Hold(VostButtonRight, now.down && now.right, m_RightDown, now.at);
    m_App.PumpMessage();
    m_Keyboard.Update();
    m_Mouse.Update();
    m_Scene.Update();
    after();
  }

  // The scene drawn into the back buffer, not presented; false when the device could not draw.
  bool Draw() {
    if (!m_DrawFrame.BeginScene()) return false;
    m_Scene.Draw();
    m_DrawFrame.EndScene();
    return true;
  }

 private:
  void _Hold(VostMouseButton button, bool held, bool& wasHeld, POINT at) {
    if (held != wasHeld) VostInjectMouseButton(m_App.GetHWnd(), button, held, at.x, at.y);
    wasHeld = held;
  }

  AppFrame::CAppFrame& m_App;
  G3D::CDirect3DDrawFrame& m_DrawFrame;
  G3D::CD3DDevice* m_Device;
  Velmora::CBeginSceneBase& m_Scene;
  VostGameSDK4th::Base::Input::CKeyboardWin32API& m_Keyboard;
  VostGameSDK4th::Base::Input::CMouseWin32API& m_Mouse;
  bool m_LeftDown = false, m_RightDown = false;
  bool m_Stopped = false;
};

// A begin scene whose frame starts with a scene script of one's own (its function "scene").
class CStartScriptScene : public Velmora::CBeginSceneBase {
 public:
  explicit CStartScriptScene(std::string file) : m_File(std::move(file)) {}

 protected:
  void _SetStartScript() override { GetFrame().SetStartScript(m_File, "scene"); }

 private:
  std::string m_File;
};

// Starts the frame on the demo data in `out` in a begin scene on the window's devices and hands
// the host to `run`; false, with a line on stderr, when the device is missing. The frame starts
// with the demo's first scene, or with `startScript` when one is given (a path the frame reads).
template <class Run>
bool HostDemoFrame(AppFrame::CAppFrame& app, const std::string& out, Run run, const std::string& startScript = "") {
  G3D::CDirect3DDrawFrame drawFrame;
  G3D::CD3DDevice* device = FrameDevice();
  if (!device) return false;
  VostGameSDK4th::Base::Sound::CDirectSoundFrame sound(app.GetHWnd());
  char folder[MAX_PATH];
  const DWORD folderLength = GetCurrentDirectoryA(MAX_PATH, folder);
  if (folderLength == 0 || folderLength >= MAX_PATH || !EnterFolder(out)) return false;
  setenv("XDG_DATA_HOME", out.c_str(), 1);  // the frame's configuration stays in OUT
  {
    VostGameSDK4th::Base::Input::CKeyboardWin32API keyboard;
    VostGameSDK4th::Base::Input::CMouseWin32API mouse;
    VostGameSDK4th::Base::Input::CVirtualKey virtualKey;
    virtualKey.Bind(0, &mouse, VostGameSDK4th::Base::Input::MOUSE_L);
    virtualKey.Bind(1, &mouse, VostGameSDK4th::Base::Input::MOUSE_R);
    std::unique_ptr<Velmora::CBeginSceneBase> scene;
    if (startScript.empty())
      scene = std::make_unique<Velmora::CBeginScene>();
    else
      scene = std::make_unique<CStartScriptScene>(startScript);
    scene->StartFrame(Velmora::BeginSceneDevices{app.GetAppBase(), &drawFrame, &keyboard, &mouse, &virtualKey});
    CDemoFrameHost host(app, drawFrame, device, *scene, keyboard, mouse);
    run(host);
    scene->Finalize();
  }
  SetCurrentDirectoryA(folder);
  return true;
}

// Writes the demo data to `out`, then hosts the frame there (see HostDemoFrame); false, with a
// line on stderr, when the data or the device is missing.
template <class Run>
bool RunDemoFrame(AppFrame::CAppFrame& app, const std::string& out, Run run) {
  if (std::string why; !DemoData::WriteDemoData(out, "", why)) {
    ToolApp::Tell(why);
    return false;
  }
  return HostDemoFrame(app, out, run);
}

}  // namespace ToolApp
