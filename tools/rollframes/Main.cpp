// The staff roll of each of the demo's three endings in a window that is never shown to anybody:
// the logo over its line of flames, a credit sheet with rows burning and fading in, and the
// first cross-fade of two ending pictures, written as BMP files.
//   rollframes OUT     writes the demo data to OUT/data and the pictures to
//                      OUT/roll-E-logo.bmp, OUT/roll-E-credits.bmp, OUT/roll-E-crossfade.bmp
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"
#include "tools/gamehost/DemoStoryHost.h"

#include "game/staffroll/StaffRollScene.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <functional>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kEndings = 3;
constexpr int kUpdateLimit = 4000;

using Options = ToolApp::DemoFramesOptions;

struct Shot {
  const char* name;
  std::function<bool(CGameStaffRollScene&)> ready;
};

class CRollFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CRollFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    int written = 0;
    for (int ending = 0; ending < kEndings; ++ending) written += Play(drawFrame, device, ending);
    std::printf("%d pictures of %d x %d written to %s\n", written, kWidth, kHeight, m_Options.out.c_str());
  }

 private:
  int Play(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, int ending) {
    const Shot shots[] = {
        // The logo at full alpha over its burning line.
        {"logo", [](CGameStaffRollScene& roll) { return roll.GetLogoStep() == 6; }},
        // The third row of the second sheet lighting up while the two above fade in.
        {"credits",
         [](CGameStaffRollScene& roll) {
           return roll.GetPhase() == 2 && roll.GetRowCount() > 2 && roll.GetRowStep(2) == 2 &&
                  roll.GetRowLine(2).GetEmitter(20).IsEmitting();
         }},
        // Half-way through the first change of picture.
        {"crossfade", [](CGameStaffRollScene& roll) { return roll.IsCrossfading() && roll.GetCrossfade() <= 128; }},
    };
    ToolApp::CDemoStoryHost owner;
    CGameStaffRollScene roll(ending, &owner);
    roll.Initialize();
    int written = 0, updates = 0;
    for (const Shot& shot : shots) {
      while (!shot.ready(roll) && updates < kUpdateLimit) {
        roll.Update();
        ++updates;
      }
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      if (!drawFrame.BeginScene()) continue;
      device->ClearTarget(0xFF000000);
      roll.Draw();
      drawFrame.EndScene();
      const std::string file = m_Options.out + "/roll-" + std::to_string(ending) + "-" + shot.name + ".bmp";
      written += ToolApp::SaveBackBuffer(device, file);
      drawFrame.Present();
    }
    return written;
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: rollframes OUT\nWrites the demo data to OUT/data and the staff roll of each ending to\nOUT/roll-E-logo.bmp, OUT/roll-E-credits.bmp and OUT/roll-E-crossfade.bmp.\n";

static int ToolMain(int argc, char** argv) { return ToolApp::RunDemoFrames<CRollFramesFrame>(argc, argv, kUsage, "rollframes", kWidth, kHeight); }

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
