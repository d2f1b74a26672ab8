// The game as a fresh user meets it, run in this process with clicks injected at set frames:
// the first-start screen (a size hovered, chosen, confirmed), both logos, the title's prompt, its
// main menu and extras, and the exit question answered yes, which ends the game. Frames of each
// step are written as BMP files; with SDL's disk audio driver the music lands in a file.
//   frontrun OUT      demo data in OUT/data, a fresh user folder in OUT/home, frames in OUT
#include "game/scene/SceneFactory.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/app/AppManager.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/GameToolApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

// What happens at a frame of a scene: a move, a click (left or right) or a picture.
enum StepKind { MOVE, CLICK, CANCEL, SHOT };
struct Step {
  int scene, frame;
  StepKind kind;
  float x, y;        // design pixels
  const char* name;  // the picture's name
  bool scaled = true;  // on the 1280-wide grid; the size choice is an unscaled 800 x 600 screen
};

// The question's yes button: its middle on the 1280 grid.
constexpr Step kScript[] = {
    {SCENE_START_UP, 30, SHOT, 0, 0, "first-start"},
    {SCENE_START_UP, 40, MOVE, 217 + 231 + 85, 278 + 18, nullptr, false},  // over 1024 x 768
    {SCENE_START_UP, 70, SHOT, 0, 0, "first-start-preview"},
    {SCENE_START_UP, 80, CLICK, 217 + 85, 278 + 18, nullptr, false},  // 1024 x 576
    {SCENE_START_UP, 90, CLICK, 362 + 79, 391 + 28, nullptr, false},  // OK
    {SCENE_START_UP, 130, SHOT, 0, 0, "first-start-question"},
    {SCENE_START_UP, 150, CLICK, 640, 240, nullptr},
    {SCENE_LOGO, 100, SHOT, 0, 0, "logo-first"},
    {SCENE_LOGO, 420, SHOT, 0, 0, "logo-second"},
    {SCENE_TITLE_MENU, 60, SHOT, 0, 0, "title-intro"},
    {SCENE_TITLE_MENU, 230, SHOT, 0, 0, "title-prompt"},
    {SCENE_TITLE_MENU, 240, CLICK, 640, 400, nullptr},
    {SCENE_TITLE_MENU, 310, MOVE, 827 + 40, 185 + 25, nullptr},
    {SCENE_TITLE_MENU, 330, SHOT, 0, 0, "title-main-menu"},
    {SCENE_TITLE_MENU, 340, CLICK, 827 + 40, 185 + 57 * 2 + 25, nullptr},  // extras
    {SCENE_TITLE_MENU, 380, SHOT, 0, 0, "title-extras"},
    {SCENE_TITLE_MENU, 390, CANCEL, 640, 400, nullptr},
    {SCENE_TITLE_MENU, 420, CLICK, 827 + 40, 185 + 57 * 5 + 25, nullptr},  // exit
    {SCENE_TITLE_MENU, 460, SHOT, 0, 0, "title-exit-question"},
    {SCENE_TITLE_MENU, 470, CLICK, 640, 240, nullptr},
};

constexpr int kShots = 10;
constexpr int kHoverFrames = 5;
// Injected events reach the game when the display is next polled: a button is held a few frames
// so that its press and release never arrive in one poll.
constexpr int kHoldFrames = 3;
std::string g_Out;
int g_Written = 0;

// A scene of the game that plays the script's steps for its kind as its frames pass.
class CScriptedScene : public ToolApp::CWrappedScene {
 public:
  CScriptedScene(int kind, VostGameSDK4th::GameBase::ITask* scene) : CWrappedScene(scene), m_Kind(kind) {}
  void Update() override {
    if (m_Release && m_Frame >= m_ReleaseAt) _ReleaseButton();
    m_Scene->Update();
    ++m_Frame;
    for (const Step& step : kScript)
      if (step.scene == m_Kind && step.frame == m_Frame) {
        _Play(step);
      } else if (step.scene == m_Kind && step.frame == m_Frame + kHoverFrames && step.kind == CLICK) {
        Step hover = step;  // the cursor comes to a button a moment before it clicks
        hover.kind = MOVE;
        _Play(hover);
      }
  }
  void Draw() override {
    // A window change hides and shows the window: it needs the focus again.
    if (auto* window = ToolApp::RunningGame()->GetAppBase()->GetWindow(); !window->IsActive())
      VostInjectFocus(AppFrame::GetCurrentAppHWnd(), true);
    m_Scene->Draw();
    if (!m_Shot.empty()) _Save();
  }

 private:
  void _Play(const Step& step) {
    HWND window = AppFrame::GetCurrentAppHWnd();
    const float s = step.scaled ? GetMenuScale() : 1.0f;
    const int x = int(step.x * s), y = int(step.y * s);
    switch (step.kind) {
      case MOVE:
        VostInjectMouseMove(window, x, y);
        break;
      case CLICK:
      case CANCEL: {
        const VostMouseButton button = step.kind == CLICK ? VostButtonLeft : VostButtonRight;
        VostInjectMouseMove(window, x, y);
        VostInjectMouseButton(window, button, true, x, y);
        m_Release = button;
        m_ReleaseAt = m_Frame + kHoldFrames;
        break;
      }
      case SHOT:
        m_Shot = step.name;
        break;
    }
    RECT client{};
    GetClientRect(window, &client);
    CApp* game = ToolApp::RunningGame();
    std::printf("%ld x %ld%s, %s frame %d: %s\n", long(client.right), long(client.bottom),
                game && game->IsSceneBusy() ? " busy" : "",
                m_Kind == SCENE_START_UP ? "first start" : m_Kind == SCENE_LOGO ? "logo" : "title", m_Frame,
                step.name ? step.name : step.kind == MOVE ? "move" : step.kind == CLICK ? "click" : "cancel");
  }
  void _ReleaseButton() {
    VostInjectMouseButton(AppFrame::GetCurrentAppHWnd(), VostMouseButton(m_Release), false, 0, 0);
    m_Release = 0;
  }
  // The scene as drawn so far this frame.
  void _Save() {
    const std::string name = g_Out + "/" + m_Shot + ".bmp";
    if (ToolApp::SaveRenderTarget(ToolApp::FrameDevice(), name)) ++g_Written;
    m_Shot.clear();
  }

  int m_Kind;
  int m_Frame = 0;
  int m_Release = 0;
  int m_ReleaseAt = 0;
  std::string m_Shot;
};

// The game's factory, every front scene wrapped in the script.
class CScriptedFactory : public CSceneFactory {
 public:
  CScriptedFactory() : CSceneFactory(nullptr) {}
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override {
    auto* scene = CSceneFactory::Create(kind);
    if (!scene || kind > SCENE_TITLE_MENU) return scene;
    std::printf("scene %d\n", kind);
    return new CScriptedScene(kind, scene);
  }
};

constexpr int kFrameLimit = 3000;  // a stuck run still ends

}  // namespace

constexpr char kUsage[] =
    "usage: frontrun OUT\nRuns the game as a fresh user (OUT/home) on the demo data (OUT/data) with clicks at set\nframes, from the first-start screen to the exit question, and writes ten pictures to OUT.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  const std::filesystem::path out = ToolApp::OutFolder(arguments.Plain(0));
  const std::filesystem::path data = out / "data", home = out / "home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // The demo's own settings lines; the game reads them from the folder it starts in.
  const std::filesystem::path base = out / "base.ini";
  std::string why;
  if (!ToolApp::WriteOutputBytes(base, "AppName VelmoraFrontRun\r\nUserDataDirectory Tolbin\\Velmora\r\nFPS 60\r\n", why)) {
    ToolApp::Tell(why);
    return 1;
  }
  if (!DemoData::WriteDemoData(data.string(), base.string(), why)) {
    ToolApp::Tell(why);
    return 1;
  }
  g_Out = out.string();
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  if (!ToolApp::RunGameIn<CScriptedFactory, kFrameLimit>(data.string(), "frontrun")) return 1;
  std::printf("%d pictures written to %s\n", g_Written, g_Out.c_str());
  return g_Written == kShots ? 0 : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
