// The demo's message window in a window that is never shown to anybody: it slides in, a message
// types in, the wait mark turns, the cursor brings up the button plate and hovers a button, the
// backlog shows an older message, and the window leaves. Selected frames are written as BMP files.
//   msgwinframes OUT     writes the demo data to OUT/data and the frames to OUT/msgwin-NNN.bmp
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "sdk/gamelibrary/talk/TalkMessageManager.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrameCount = 200;
constexpr int kFrameStep = 5;  // every fifth frame is written

using Options = ToolApp::DemoFramesOptions;

MSG_INFO Message(const char* name, const char* text) {
  MSG_INFO message;
  message.m_Name = name;
  message.m_Text = text;
  message.m_VoiceVolume = 100;
  return message;
}

// The cursor of frame f: resting on the story, then down to the plate and onto its first button.
POINT Cursor(int frame) {
  if (frame < 80) return POINT{420 + frame, 300};
  if (frame < 100) return POINT{700, 700};
  return POINT{700, 690};
}

class CMsgWinFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CMsgWinFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    // The initializer has moved to the program's folder: the pictures are found from the data.
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    CConfigData config;
    config.SetDefaultConfig();
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    config.ConfigData[CONFIG_WINDOW_OPACITY] = 100;  // window opacity
    config.ConfigData[CONFIG_CAPTIONS] = 1;   // the animated indicator
    config.ConfigData[CONFIG_SIZE_CLASS] = 0;
    CTalkMessageManager manager(&config, false);
    manager.Initialize();
    Play(drawFrame, device, manager);
  }

 private:
  // What the talk manager does with a new message.
  static void SetMessage(CTalkMessageManager& manager, const MSG_INFO& message) {
    manager.GetMsgTask().SetMessage(message);
    manager.GetLogTask().PushEntry(message);
    manager.GetData().m_Current = message;
    manager.GetData().PushLog(message);
    manager.voiceStarted = false;
  }

  void Play(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, CTalkMessageManager& manager) {
    SetMessageSpeed(manager);
    SetMessage(manager, Message("ミナト", "港の灯りがひとつ、またひとつと消えていく。"));
    SetMessage(manager, Message("カイ", "汽笛が聞こえたら、もう戻れない。"));
    SetMessage(manager, Message("ミナト", "夜の港に、波の音だけが残った。\n灯台の光が一度だけ、こちらを照らして通り過ぎる。\n"
                                          "……行こう。朝が来る前に。"));
    manager.StartMessage();
    int written = 0;
    for (int frame = 0; frame < kFrameCount; ++frame) {
      if (frame == 120) manager.ShowOlderLog(), manager.ShowOlderLog();
      if (frame == 150) manager.CloseLog(), manager.HideWindow();
      const POINT cursor = Cursor(frame);
      CTalkMsgWinTask& win = manager.GetWinTask();
      win.SetScreenOffset(cursor.x, cursor.y);
      win.UpdateInput(cursor.x, cursor.y, false);
      manager.Update();
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      if (!drawFrame.BeginScene()) continue;
      G3D::DrawFillRect(device, 0xFF305070, G3D::RECTF{0, 0, float(kWidth), float(kHeight) * 0.6f});
      G3D::DrawFillRect(device, 0xFF182838, G3D::RECTF{0, float(kHeight) * 0.6f, float(kWidth), float(kHeight)});
      manager.Draw();
      win.DrawGlassesFrame();
      drawFrame.EndScene();
      if (frame % kFrameStep == 0) written += ToolApp::SaveFrame(device, m_Options.out, "msgwin", frame, 3);
      drawFrame.Present();
    }
    std::printf("%d frames of %d x %d written to %s\n", written, kWidth, kHeight, m_Options.out.c_str());
  }

  // The message speed the talk manager would set: glyphs fading in one after another.
  static void SetMessageSpeed(CTalkMessageManager& manager) {
    VostGameSDK4th::GameBase::CStringTexture& text = manager.GetMsgTask().GetTextTexture();
    text.SetInWait(1);
    text.SetInMotionKind(1);
    text.SetInMotionFrame(10);
    text.SetOutWait(0);
    text.SetOutMotionKind(1);
    text.SetOutMotionFrame(12);
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: msgwinframes OUT\nWrites the demo data to OUT/data and the message window's frames to OUT/msgwin-NNN.bmp.\n";

static int ToolMain(int argc, char** argv) { return ToolApp::RunDemoFrames<CMsgWinFramesFrame>(argc, argv, kUsage, "msgwinframes", kWidth, kHeight); }

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
