// The battle command choice of the demo in each of its three picture sets, in a window that is
// never shown to anybody: the command window half unrolled, then open with the cursor on the
// second command, written as BMP files.
//   battleframes OUT   writes the demo data to OUT/data and the pictures to
//                      OUT/battle-S-opening.bmp and OUT/battle-S-open.bmp
#include "tools/common/DemoFrames.h"
#include "tools/common/DemoStoryHost.h"

#include "game/battle/GameRPGSelectionScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Battle value 1 of each picture set, and the second value shown beside it.
constexpr int kValue1[3] = {405, 48, 0};
constexpr int kValue2[3] = {63, 7, 0};

using Options = ToolApp::DemoFramesOptions;

class CBattleFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CBattleFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    SetCurrentDirectoryA(m_Options.data.c_str());
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    VostInjectFocus(GetHWnd(), true);  // the mouse reads nothing in an inactive window
    int written = 0;
    for (int set = 0; set < 3; ++set) written += Play(drawFrame, device, set);
    std::printf("%d pictures of %d x %d written to %s\n", written, kWidth, kHeight, m_Options.out.c_str());
  }

 private:
  int Play(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, int set) {
    ToolApp::CDemoStoryHost host;
    std::vector<int32_t>& local = host.GetGameData().LocalSystemData;
    local[BATTLE_COMMAND_COUNT] = 4;
    local[BATTLE_VALUE_1] = kValue1[set];
    local[BATTLE_VALUE_2] = kValue2[set];
    local[BATTLE_LAST_COMMAND_ON] = set == 0 ? 1 : 0;
    CGameRPGSelectionScene scene(&host);
    scene.Initialize();
    int written = 0;
    for (int frame = 0; frame < 16; ++frame) {
      VostInjectMouseMove(GetHWnd(), 200, 558 + 32 + 12);
      PumpMessage();
      host.GetMouse().Update();
      scene.Update();
      if (frame != 6 && frame != 15) continue;
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      if (!drawFrame.BeginScene()) continue;
      scene.Draw();
      drawFrame.EndScene();
      const std::string name = frame == 6 ? "opening" : "open";
      written += ToolApp::SaveBackBuffer(device, m_Options.out + "/battle-" + std::to_string(set) + "-" + name + ".bmp");
      drawFrame.Present();
    }
    return written;
  }

  const Options& m_Options;
};

}  // namespace

int main(int argc, char** argv) {
  return ToolApp::RunDemoFrames<CBattleFramesFrame>(argc, argv, "battleframes", kWidth, kHeight);
}
