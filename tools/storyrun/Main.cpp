// The story as a player meets it, run in this process from the demo's game folder: the new
// game's first scene at a fresh user's 800 x 600, the message window's Auto button clicked so the
// opening plays by itself, then the glasses put on over the character and taken off, the title
// question asked and answered no, a save thumbnail, and a change to 1024 x 576 in the middle of a
// script.
// It writes message.bmp, glasses.bmp, title-question.bmp, thumbnail.bmp and
// after-window-change.bmp and exits 0 when all five were written.
//   storyrun OUT      demo data in OUT/data, the game folder in OUT/game, a fresh user in OUT/home
#include "game/core/ChangeWindow.h"
#include "game/scene/GameMainScene.h"
#include "game/scene/SceneFactory.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/GameToolApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Velmora;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace GameLibrary = VostGameSDK4th::GameLibrary;

constexpr int kPictures = 5;
constexpr int kCharacterLayer = 200;  // the first character position's layer
// Injected events reach the game when the display is next polled: a button is held a few frames
// so that its press and release never arrive in one poll.
constexpr int kHoldFrames = 3;
constexpr int kHoverLimit = 120;
std::string g_Out;
int g_Written = 0;

enum Phase {
  kClickAuto,
  kMessageShot,
  kClickGlasses,
  kLookThrough,
  kGlassesShot,
  kGlassesOff,
  kClickTitle,
  kQuestionShot,
  kAnswerNo,
  kThumbnail,
  kChangeWindow,
  kChangedShot,
  kDone,
};

// The story scene, with the player's part played as its state allows.
class CPlayedStory : public ToolApp::CWrappedScene {
 public:
  explicit CPlayedStory(VostGameSDK4th::GameBase::ITask* scene) : CWrappedScene(scene) {}
  void Update() override {
    if (m_Release && m_Frame >= m_ReleaseAt) _Release();
    m_Scene->Update();
    if (++m_Frame >= m_NextAt) _Play();
  }
  void Draw() override {
    // A window change hides and shows the window: it needs the focus again.
    if (auto* window = _Game().GetAppBase()->GetWindow(); !window->IsActive())
      VostInjectFocus(AppFrame::GetCurrentAppHWnd(), true);
    m_Scene->Draw();
    if (m_Shot.empty()) return;
    _Written(ToolApp::SaveRenderTarget(ToolApp::FrameDevice(), g_Out + "/" + m_Shot + ".bmp"), m_Shot);
    m_Shot.clear();
  }

 private:
  static CApp& _Game() { return *ToolApp::RunningGame(); }
  // The story's save thumbnail as OUT/thumbnail.bmp, written as every file of the tools is.
  static bool _SaveThumbnail(IStoryScene& story) {
    std::string why;
    const auto write = [&story](const std::string& path) { return story.SaveSmallImage(VostProgramPath(path)); };
    if (ToolApp::WriteOutput(g_Out + "/thumbnail.bmp", write, why)) return true;
    ToolApp::Tell(why);
    return false;
  }
  // Lent, not handed over: the application keeps owning it.
  GameLibrary::CTalkManager* _Talk() {
    GameLibrary::CTalkManager* const lent = _Game().m_pTalkManager;
    return lent;
  }
  bool _WindowShown() {
    return _Talk() && _Talk()->GetMessageManager().GetWinTask().GetState() == GameLibrary::CTalkMsgWinTask::kShown;
  }
  bool _MessageWaits() {
    GameLibrary::CTalkMessageManager& message = _Talk()->GetMessageManager();
    return _WindowShown() && message.IsMessageVisible() && !message.IsMessageTyping();
  }
  void _Next(Phase phase, int frames) {
    m_Phase = phase;
    m_NextAt = m_Frame + frames;
    m_Hovered = 0;
  }
  void _Press(VostMouseButton button, int x, int y) {
    HWND window = AppFrame::GetCurrentAppHWnd();
    VostInjectMouseMove(window, x, y);
    VostInjectMouseButton(window, button, true, x, y);
    m_Release = button;
    m_ReleaseAt = m_Frame + kHoldFrames;
    m_PressedAt = POINT{x, y};
  }
  // Where it was pressed: a button takes a click that ends on it.
  void _Release() {
    VostInjectMouseButton(AppFrame::GetCurrentAppHWnd(), VostMouseButton(m_Release), false, int(m_PressedAt.x),
                          int(m_PressedAt.y));
    m_Release = 0;
  }
  // The cursor brought onto the window button of `action` (the plate slides up under it), then a
  // click; true once clicked.
  bool _ClickButton(int action) {
    if (!_WindowShown() || m_Release) return false;
    VostGameSDK4th::GameBase::IButton* button = _Talk()->GetMsgWinButton(action);
    if (!button) return false;
    int x = 0, y = 0, width = 0, height = 0;
    button->GetPosition(&x, &y);
    button->GetSize(&width, &height);
    x += width / 2, y += height / 2;
    if (!button->IsOver() && ++m_Hovered < kHoverLimit) {
      VostInjectMouseMove(AppFrame::GetCurrentAppHWnd(), x, y);
      return false;
    }
    _Press(VostButtonLeft, x, y);
    std::printf("frame %d: %s clicked\n", m_Frame, GameLibrary::kMsgButtonActionNames[action].name);
    return true;
  }
  // As the settings scene chooses a size: the message window is laid out by the aspect and size
  // classes, so a type changed alone leaves a 4:3 layout below a 16:9 window's bottom edge.
  void _ChooseWindow(int sizeIndex) {
    auto& config = _Game().GetConfigData().ConfigData;
    config[CONFIG_CHOSEN_WINDOW_TYPE] = kWindowSizes[sizeIndex].type;
    config[CONFIG_ASPECT_CLASS] = sizeIndex / 3;
    config[CONFIG_SIZE_CLASS] = sizeIndex % 3;
    _Game().m_NextWindowType = kWindowSizes[sizeIndex].type;
  }
  void _Written(bool ok, const std::string& name) {
    std::printf("frame %d: %s %s\n", m_Frame, name.c_str(), ok ? "written" : "not written");
    if (ok) ++g_Written;
  }
  void _Play() {
    switch (m_Phase) {
      case kClickAuto:  // once the first line is typed
        if (_MessageWaits() && _ClickButton(GameLibrary::kMsgActionAuto)) _Next(kMessageShot, 1);
        break;
      case kMessageShot:  // a line beside the character, fully typed
        if (_MessageWaits() && _Talk()->GetCgManager().GetImage(kCharacterLayer)) {
          m_Shot = "message";
          _Next(kClickGlasses, 1);
        }
        break;
      case kClickGlasses:
        if (_ClickButton(GameLibrary::kMsgActionGrass)) _Next(kLookThrough, 10);
        break;
      case kLookThrough:  // the square's corner on the character's chest
        VostInjectMouseMove(AppFrame::GetCurrentAppHWnd(), 440, 420);
        _Next(kGlassesShot, 20);
        break;
      case kGlassesShot:
        m_Shot = "glasses";
        _Next(kGlassesOff, 1);
        break;
      case kGlassesOff:
        _Press(VostButtonRight, 440, 420);
        _Next(kClickTitle, 20);
        break;
      case kClickTitle:
        if (_ClickButton(GameLibrary::kMsgActionTitle)) _Next(kQuestionShot, 40);
        break;
      case kQuestionShot:
        m_Shot = "title-question";
        _Next(kAnswerNo, 1);
        break;
      case kAnswerNo:
        _Press(VostButtonRight, 400, 300);
        _Next(kThumbnail, 40);
        break;
      case kThumbnail:
        if (IStoryScene* story = _Game().m_pStoryScene)
          _Written(_SaveThumbnail(*story), "thumbnail");
        _Next(kChangeWindow, 30);
        break;
      case kChangeWindow:  // mid-script: the talk state crosses the change through the save folder
        if (!_MessageWaits()) break;
        std::printf("frame %d: window 1024 x 576\n", m_Frame);
        _ChooseWindow(1);
        _Next(kChangedShot, 90);
        break;
      case kChangedShot:
        m_Shot = "after-window-change";
        _Next(kDone, 5);
        break;
      case kDone:
        _Game().ForceClose();
        break;
    }
  }

  Phase m_Phase = kClickAuto;
  int m_Frame = 0, m_NextAt = 0, m_Hovered = 0;
  int m_Release = 0, m_ReleaseAt = 0;
  POINT m_PressedAt{};
  std::string m_Shot;
};

// The game's factory: the first scene is the new game's story, played; the rest as they are.
class CStoryFactory : public CSceneFactory {
 public:
  CStoryFactory() : CSceneFactory(nullptr) {}
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override {
    if (kind > SCENE_TITLE_MENU) return CSceneFactory::Create(kind);
    return new CPlayedStory(CSceneFactory::Create(SCENE_GAME_MAIN));
  }
};

constexpr int kFrameLimit = 5000;  // a stuck run still ends

}  // namespace

constexpr char kUsage[] =
    "usage: storyrun OUT\nPlays the story from the demo's game folder (OUT/game) as a fresh user (OUT/home) and writes\nmessage.bmp, glasses.bmp, title-question.bmp, thumbnail.bmp and after-window-change.bmp to OUT.\n";

static int ToolMain(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  const std::filesystem::path out = ToolApp::OutFolder(arguments.Plain(0));
  const std::filesystem::path data = out / "data", game = out / "game", home = out / "home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::filesystem::path base = out / "base.ini";
  std::string why;
  if (!ToolApp::WriteOutputBytes(base, "AppName VelmoraStoryRun\r\nUserDataDirectory Tolbin\\Velmora\r\nFPS 60\r\n", why)) {
    ToolApp::Tell(why);
    return 1;
  }
  // The glasses content counts only from its archive: the game runs from the laid-out folder.
  std::string error;
  if (!DemoData::WriteDemoData(data.string(), base.string(), error) ||
      !DemoData::LayOutGameFolder(data.string(), game.string(), error)) {
    ToolApp::Tell("the demo game could not be made in " + out.string() + ": " + error);
    return 1;
  }
  g_Out = out.string();
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  if (!ToolApp::RunGameIn<CStoryFactory, kFrameLimit>(game.string(), "storyrun")) return 1;
  std::printf("%d pictures written to %s\n", g_Written, g_Out.c_str());
  return g_Written == kPictures ? 0 : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
