// The demo game played whole by a fresh user on a recorded 1920 x 1080 desktop, each run in a
// process of its own (see GameRun.h) on one game folder and one user folder. The player's steps
// are clicks at the controls' hit rectangles, keys, and the skip key held through the story;
// at the points that matter a frame is written and checked for the demo pictures' colours where
// the scenes place them (design positions times the menu scale). A failed check keeps the frame
// and its expectations in a folder named in the output.
#include "game/app/tests/GameRun.h"

#include "game/GameKey.h"
#include "game/menu/CgViewScene.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/PlayViewScene.h"
#include "game/menu/SoundViewScene.h"
#include "game/scene/StoryRoute.h"
#include "game/scene/TitleScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "tools/demodata/DemoData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::GameRun {
namespace {

namespace fs = std::filesystem;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::GameBase::ITask;

constexpr int kFrameLimit = 8000;  // a run that sticks ends here and fails
constexpr const char* kFramesVariable = "VELMORA_DEMO_FRAMES";

// A colour the frame must show at a design point (on the 1280-wide grid).
struct Expect {
  const char* what;
  float x, y;
  uint32_t color;  // 0xRRGGBB
};

class DemoPlayer;

// A scene of the game, run as it is, that lets the player act at its updates and look after
// its draws.
class DrivenScene : public IGameTask {
 public:
  DrivenScene(DemoPlayer& player, int kind, ITask* scene);
  ~DrivenScene() override;
  void Initialize() override { m_Scene->Initialize(); }
  void Update() override;
  void Draw() override;
  void Restore() override { m_Scene->Restore(); }
  void Suspend() override { m_Scene->Suspend(); }
  void Resume() override { m_Scene->Resume(); }
  void Finalize() override { m_Scene->Finalize(); }
  void DrawCapture() override { m_Scene->DrawCapture(); }

 private:
  DemoPlayer& m_Player;
  int m_Kind;
  ITask* m_Scene;
};

// The player: steps in order, each run at every update of the scene on top until it is done.
class DemoPlayer : public CSceneFactory {
 public:
  using Action = std::function<bool(CApp&)>;
  DemoPlayer() : CSceneFactory(nullptr), m_Frames(ChildSetting(kFramesVariable)) {}

  ITask* Create(int32_t kind) override {
    created.push_back(kind);
    ITask* scene = CSceneFactory::Create(kind);
    if (!scene) return nullptr;
    auto* driven = new DrivenScene(*this, kind, scene);
    driven->SetOwner(GetOwner());
    return driven;
  }

  void Then(const std::string& what, Action action) { m_Steps.push_back({what, std::move(action)}); }
  // Steps that take frames.
  void WaitFor(int kind) {
    Then("wait for scene " + std::to_string(kind), [this, kind](CApp& app) { return top == kind && !app.IsSceneBusy(); });
  }
  void Wait(int frames) {
    auto left = std::make_shared<int>(frames);
    Then("wait " + std::to_string(frames) + " frames", [left](CApp&) { return --*left <= 0; });
  }
  // The cursor comes to the point, stays a moment, presses and lets go.
  void ClickAt(const std::string& what, std::function<POINT(CApp&)> where, VostMouseButton button = VostButtonLeft) {
    auto frame = std::make_shared<int>(0);
    auto at = std::make_shared<POINT>();
    Then("click " + what, [=](CApp& app) {
      HWND window = app.GetHWnd();
      switch ((*frame)++) {
        case 0:
          *at = where(app);
          VostInjectMouseMove(window, at->x, at->y);
          return false;
        case kHoverFrames: VostInjectMouseButton(window, button, true, at->x, at->y); return false;
        case kHoverFrames + kHoldFrames: VostInjectMouseButton(window, button, false, at->x, at->y); return false;
        default: return *frame > kHoverFrames + kHoldFrames + 1;
      }
    });
  }
  void ClickButton(const std::string& what, std::function<VostGameSDK4th::GameBase::IButton&(CApp&)> button) {
    ClickAt(what, [button](CApp& app) {
      const RECT hit = button(app).GetHitRect();
      return POINT{(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2};
    });
  }
  // A design point of the 1280-wide grid, at the menu scale.
  void ClickDesign(const std::string& what, float x, float y) {
    ClickAt(what, [x, y](CApp&) { return POINT{LONG(x * GetMenuScale()), LONG(y * GetMenuScale())}; });
  }
  void Cancel(const std::string& what) {
    ClickAt(what, [](CApp&) { return POINT{10, 10}; }, VostButtonRight);
  }
  // A button pressed and let go every 20 frames, at the design point, until `done` holds; the
  // scenes ignore input for some frames after a change, and the button chosen may depend on
  // what shows (-1: none this time).
  void PressUntil(const std::string& what, float x, float y, std::function<int(CApp&)> button,
                  std::function<bool(CApp&)> done) {
    auto frame = std::make_shared<int>(0);
    auto held = std::make_shared<int>(-1);  // the button pressed, until let go
    Then(what, [=](CApp& app) {
      const int px = int(x * GetMenuScale()), py = int(y * GetMenuScale());
      ++*frame;
      if (*held >= 0) {
        if (*frame % 20 == 3) {
          VostInjectMouseButton(app.GetHWnd(), VostMouseButton(*held), false, px, py);
          *held = -1;
        }
        return false;
      }
      if (done(app)) return true;
      if (*frame % 20 == 0 && (*held = button(app)) >= 0) {
        VostInjectMouseMove(app.GetHWnd(), px, py);
        VostInjectMouseButton(app.GetHWnd(), VostMouseButton(*held), true, px, py);
      }
      return false;
    });
  }
  void Key(int virtualKey, bool down) {
    Then("key " + std::to_string(virtualKey) + (down ? " down" : " up"), [=](CApp& app) {
      VostInjectKey(app.GetHWnd(), virtualKey, down);
      return true;
    });
  }
  // The next frame drawn, written and checked.
  void Shot(const std::string& name, std::vector<Expect> expects) {
    Then("frame " + name, [this, name, expects](CApp&) {
      if (m_ShotDone) {
        m_ShotDone = false;
        return true;
      }
      m_Shot = name;
      m_Expects = expects;
      return false;
    });
  }

  void OnUpdate(CApp& app, int kind) {
    top = kind;
    if (!app.GetAppBase()->GetWindow()->IsActive()) VostInjectFocus(app.GetHWnd(), true);
    if (m_Next < m_Steps.size() && m_Steps[m_Next].action(app)) {
      std::printf("frame %d, scene %d: %s\n", app.GetFrameCount(), kind, m_Steps[m_Next].what.c_str());
      std::fflush(stdout);
      ++m_Next;
    }
  }
  void OnDrawn(int kind) {
    if (m_Shot.empty() || kind != top) return;
    const fs::path file = fs::path(m_Frames) / (m_Shot + ".bmp");
    fs::create_directories(m_Frames);
    ASSERT_TRUE(_SaveFrame(file.string())) << m_Shot;
    _Check(file);
    m_Shot.clear();
    m_ShotDone = true;
  }
  bool Done() const { return m_Next == m_Steps.size(); }
  std::string Remaining() const { return m_Next < m_Steps.size() ? m_Steps[m_Next].what : ""; }

  // Live scenes by kind, as the game made them.
  template <class Scene>
  Scene& Get(int kind) {
    return *static_cast<Scene*>(scenes.at(kind));
  }

  std::vector<int> created;
  std::map<int, ITask*> scenes;
  int top = -1;

 private:
  static constexpr int kHoverFrames = 4, kHoldFrames = 3;
  struct Step {
    std::string what;
    Action action;
  };

  static bool _SaveFrame(const std::string& file) {
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    G3D::CD3DSurface target, copy;
    if (!device || !target.Attach(device->GetRenderTargetSurface())) return false;
    const SIZE size = target.GetSize();
    return copy.Create(D3DFORMAT(target.GetFormat()), size.cx, size.cy) &&
           G3D::CopyD3DSurface(0, 0, 0, 0, size.cx, size.cy, &target, &copy) &&
           VostGameSDK4th::Base::Graphics::Graphics2D::ISurface::SaveBmp(&copy, file);
  }
  // Each expected colour within a few steps per channel (filtering, blending); the failures,
  // with the frame, stay in the frames folder.
  void _Check(const fs::path& file) {
    DemoData::CDemoImage frame(1, 1);
    ASSERT_TRUE(DemoData::LoadDemoPicture(file.string(), frame)) << file;
    const float s = GetMenuScale();
    std::string failures;
    for (const Expect& e : m_Expects) {
      const int x = int(e.x * s), y = int(e.y * s);
      const uint32_t seen = frame.At(x, y) & 0xFFFFFF;
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8)
        near = near && std::abs(int(seen >> shift & 0xFF) - int(e.color >> shift & 0xFF)) <= 6;
      if (!near) {
        char line[200];
        std::snprintf(line, sizeof line, "%s: design (%.0f, %.0f) = pixel (%d, %d): %06X, expected %06X\n", e.what, e.x,
                      e.y, x, y, seen, e.color);
        failures += line;
      }
    }
    EXPECT_TRUE(failures.empty()) << m_Shot << " (" << file.string() << "):\n" << failures;
    if (failures.empty()) {
      fs::remove(file);
    } else {
      std::ofstream(file.string() + ".txt") << failures;
    }
  }

  std::string m_Frames;
  std::vector<Step> m_Steps;
  size_t m_Next = 0;
  std::string m_Shot;
  std::vector<Expect> m_Expects;
  bool m_ShotDone = false;
};

DrivenScene::DrivenScene(DemoPlayer& player, int kind, ITask* scene) : m_Player(player), m_Kind(kind), m_Scene(scene) {
  m_Player.scenes[kind] = scene;
}
DrivenScene::~DrivenScene() {
  m_Player.scenes.erase(m_Kind);
  delete m_Scene;
}
void DrivenScene::Update() {
  m_Scene->Update();
  m_Player.OnUpdate(*GetOwner(), m_Kind);
}
void DrivenScene::Draw() {
  m_Scene->Draw();
  m_Player.OnDrawn(m_Kind);
}

// ---- what the player does ------------------------------------------------------------------

// Colours of the demo's pictures (0xRRGGBB).
constexpr uint32_t kReplayHeader = 0x3C785A, kGalleryHeader = 0x5A3C78, kFirstThumbnail = 0x8A3A3A,
                   kFirstCg = 0x8A3A3A, kCgMark = 0xE0E0E0, kMusicHeader = 0x785A3C;

bool ReadToItsEnd(CApp& app, const char* scene) {
  return app.m_ConfigData.GetReadChecker().IsRead(CStoryRoute::ScriptFile(scene), uint32_t(-2));
}

// The title's main menu, open: its prompt clicked away when it shows, the extras closed with a
// right click when the title comes back with them open.
void OpenTitleMenu(DemoPlayer& p) {
  p.WaitFor(SCENE_TITLE_MENU);
  p.PressUntil(
      "the main menu", 640, 400,
      [&p](CApp&) {
        const int state = p.Get<CTitleScene>(SCENE_TITLE_MENU).GetState();
        return state == CTitleScene::PROMPT_WAIT ? VostButtonLeft : state == CTitleScene::EXTRAS_MENU ? VostButtonRight : -1;
      },
      [&p](CApp&) { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetState() == CTitleScene::MAIN_MENU; });
  p.Wait(10);
}

void OpenExtra(DemoPlayer& p, int extra, int kind) {
  OpenTitleMenu(p);
  p.ClickButton("extras", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::EXTRAS); });
  p.Then("the extras", [&p](CApp&) { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetState() == CTitleScene::EXTRAS_MENU; });
  p.Wait(10);
  p.ClickButton("extra " + std::to_string(extra),
                [&p, extra](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetExtraButton(extra); });
  p.WaitFor(kind);
  p.Wait(40);  // the strip and the pictures settle
}

void LeaveMenu(DemoPlayer& p, int kind) {
  p.PressUntil("back from scene " + std::to_string(kind), 10, 10, [](CApp&) { return VostButtonRight; },
               [&p, kind](CApp&) { return p.top != kind; });
  p.WaitFor(SCENE_TITLE_MENU);
}

// The skip key held until the scene was read to its end.
void SkipThrough(DemoPlayer& p, const char* scene) {
  p.Key(VK_CONTROL, true);
  auto frame = std::make_shared<int>(0);
  p.Then(std::string(scene) + " read to its end", [frame, scene](CApp& app) {
    // Unread text does not skip: a click every few frames reads it.
    if (++*frame % 8 == 0) VostInjectKey(app.GetHWnd(), VK_RETURN, true);
    if (*frame % 8 == 2) VostInjectKey(app.GetHWnd(), VK_RETURN, false);
    return *frame % 8 == 3 && ReadToItsEnd(app, scene);
  });
  p.Key(VK_CONTROL, false);
}

void ExitThroughTheQuestion(DemoPlayer& p) {
  OpenTitleMenu(p);
  p.ClickButton("exit", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::EXIT); });
  p.Wait(30);
  p.ClickDesign("yes", 640, 240);
}

int TrackOf(CApp& app, const char* file) {
  const auto& tracks = app.m_ConfigData.GetSoundViewTable();
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].file == file) return int(i);
  return -1;
}

// ---- child scenarios ----------------------------------------------------------------------

// A fresh user: the first start at 1024 x 576, the logos, the title, a new game whose first scene
// is read to its end, the story's first choice; then the window closed, answered yes.
TEST(GameChild, DISABLED_DemoFirstRun) {
  UseDesktop(1920, 1080, 32);
  DemoPlayer p;
  p.WaitFor(SCENE_START_UP);
  p.Wait(20);
  // The first-start screen is unscaled at 800 x 600.
  p.ClickAt("1024 x 576", [](CApp&) { return POINT{217 + 85, 278 + 18}; });
  p.ClickAt("OK", [](CApp&) { return POINT{362 + 79, 391 + 28}; });
  p.Wait(40);
  p.ClickDesign("yes, the size is fine", 640, 240);
  p.WaitFor(SCENE_LOGO);
  p.Then("the window at 1024 x 576", [](CApp& app) {
    int width = 0, height = 0;
    ClientSize(app, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 576);
    return true;
  });
  OpenTitleMenu(p);
  p.ClickButton("new game", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::NEW_GAME); });
  p.WaitFor(SCENE_GAME_MAIN_SKIP_TITLE);
  SkipThrough(p, "SCENE01_00_00");
  p.Then("the first choice asked", [](CApp& app) {
    return app.m_GameData.LocalSystemData[L_SUB_SCENE_KIND] == SUB_SCENE_SELECTION;
  });
  p.Then("the window closed, yes", [](CApp& app) {
    VostPushMessageBoxAnswer(IDYES);
    PostMessageA(app.GetHWnd(), WM_CLOSE, 0, 0);
    return true;
  });
  EXPECT_EQ(RunGame(&p, kFrameLimit), 0);
  EXPECT_TRUE(p.Done()) << "stuck at: " << p.Remaining();
  ASSERT_FALSE(p.created.empty());
  EXPECT_EQ(p.created.front(), SCENE_START_UP);
}

// The same user again: the logos first, skipped; the replay list with the first scene unlocked,
// replayed and returned from; the gallery with the CG the first scene showed; the music room
// playing the title music; the settings with the captions switched off; the exit question.
TEST(GameChild, DISABLED_DemoSecondRun) {
  UseDesktop(1920, 1080, 32);
  DemoPlayer p;
  p.WaitFor(SCENE_LOGO);
  p.PressUntil("the logos, skipped", 640, 360, [](CApp&) { return VostButtonLeft; },
               [&p](CApp&) { return p.top != SCENE_LOGO; });

  OpenExtra(p, 1, SCENE_PLAY_VIEW_LIST);
  p.Then("the first row unlocked", [&p](CApp&) {
    EXPECT_EQ(p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.GetSlotState(0), SlotState::Unlocked);
    EXPECT_EQ(p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.GetSlotState(1), SlotState::Locked);
    return true;
  });
  p.Shot("replay-list", {{"header", 800, 50, kReplayHeader}, {"first thumbnail", 364 + 80, 117 + 45, kFirstThumbnail}});
  p.ClickButton("the first row", [&p](CApp&) -> auto& { return p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.m_SlotButtons[0]; });
  p.WaitFor(SCENE_GAME_MAIN_PLAY_VIEW);
  p.Key(VK_CONTROL, true);
  p.Then("the replay ends", [](CApp& app) { return app.m_ViewReturnState == 2; });
  p.Key(VK_CONTROL, false);
  p.WaitFor(SCENE_PLAY_VIEW_LIST);
  p.Wait(20);
  p.Shot("replay-list-back", {{"header", 800, 50, kReplayHeader}, {"first thumbnail", 364 + 80, 117 + 45, kFirstThumbnail}});
  LeaveMenu(p, SCENE_PLAY_VIEW_LIST);

  OpenExtra(p, 0, SCENE_CG_GALLERY);
  p.Then("the first CG seen", [&p](CApp&) {
    auto& gallery = p.Get<CCgViewScene>(SCENE_CG_GALLERY);
    EXPECT_EQ(gallery.m_Sheet.GetSlotState(0), SlotState::Unlocked);
    EXPECT_EQ(gallery.m_SeenCount[0], 1);
    EXPECT_EQ(gallery.m_VariantCount[0], 2);
    EXPECT_EQ(gallery.m_Sheet.GetSlotState(1), SlotState::Locked);
    return true;
  });
  p.Shot("gallery", {{"header", 800, 50, kGalleryHeader}, {"first thumbnail", 364 + 80, 117 + 45, kFirstThumbnail}});
  p.ClickButton("the first CG", [&p](CApp&) -> auto& { return p.Get<CCgViewScene>(SCENE_CG_GALLERY).m_Sheet.m_SlotButtons[0]; });
  p.WaitFor(SCENE_INNER_CG);
  p.Wait(20);
  p.Shot("viewer", {{"the CG", 640, 300, kFirstCg}, {"its corner mark", 120, 80, kCgMark}});
  p.Cancel("the viewer closed");
  p.WaitFor(SCENE_CG_GALLERY);
  LeaveMenu(p, SCENE_CG_GALLERY);

  OpenExtra(p, 2, SCENE_SOUND_ROOM);
  p.ClickButton("the title music", [&p](CApp& app) -> auto& {
    return *p.Get<CSoundViewScene>(SCENE_SOUND_ROOM).m_TrackButtons[size_t(TrackOf(app, "bgm\\M01.ogg"))];
  });
  p.ClickButton("play", [&p](CApp&) -> auto& { return p.Get<CSoundViewScene>(SCENE_SOUND_ROOM).m_Control[CSoundViewScene::kPlay]; });
  p.Then("the title music plays", [&p](CApp&) { return p.Get<CSoundViewScene>(SCENE_SOUND_ROOM).m_Playing; });
  p.Shot("music-room", {{"header", 640, 50, kMusicHeader}});
  LeaveMenu(p, SCENE_SOUND_ROOM);

  OpenTitleMenu(p);
  p.ClickButton("settings", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::SETTINGS); });
  p.WaitFor(SCENE_SETTINGS);
  p.Wait(30);
  p.ClickButton("captions off", [&p](CApp&) -> auto& { return p.Get<CConfigScene>(SCENE_SETTINGS).m_Display[17]; });
  p.Then("the captions off", [](CApp& app) { return app.m_ConfigData.ConfigData[13] == 0; });
  LeaveMenu(p, SCENE_SETTINGS);
  ExitThroughTheQuestion(p);
  EXPECT_EQ(RunGame(&p, kFrameLimit), 0);
  EXPECT_TRUE(p.Done()) << "stuck at: " << p.Remaining();
  ASSERT_FALSE(p.created.empty());
  EXPECT_EQ(p.created.front(), SCENE_LOGO);
}

// The user once more: what the runs before kept (cfg.sav, read.sav) is there at the logo.
TEST(GameChild, DISABLED_DemoThirdRun) {
  UseDesktop(1920, 1080, 32);
  DemoPlayer p;
  p.WaitFor(SCENE_LOGO);
  p.Then("what was kept", [](CApp& app) {
    EXPECT_EQ(app.m_ConfigData.ConfigData[13], 0) << "the captions";
    EXPECT_TRUE(ReadToItsEnd(app, "SCENE01_00_00"));
    EXPECT_EQ(app.m_ConfigData.CgViewFlag[0], 1) << "the first CG";
    for (const char* track : {"bgm\\M01.ogg", "bgm\\m10.ogg"}) {
      const int i = TrackOf(app, track);
      EXPECT_TRUE(i >= 0 && app.m_ConfigData.SoundViewFlag[size_t(i)] == 1) << track << " heard";
    }
    app.ForceClose();
    return true;
  });
  EXPECT_EQ(RunGame(&p, kFrameLimit), 0);
  EXPECT_TRUE(p.Done()) << "stuck at: " << p.Remaining();
  ASSERT_FALSE(p.created.empty());
  EXPECT_EQ(p.created.front(), SCENE_LOGO);
}

// ---- parent test ----------------------------------------------------------------------------

TEST(DemoPlayTest, AFreshUserPlaysTheDemoAndComesBack) {
  const std::string appName = "VelmoraDemoPlay-" + std::to_string(getpid());
  GameFolder folder(appName);
  const fs::path data = fs::path(folder.Path()) / "demo-data", base = fs::path(folder.Path()) / "base.ini";
  std::ofstream(base) << "AppName " << appName << "\r\nUserDataDirectory Velmora\r\nFPS 60\r\n";
  std::string error;
  ASSERT_TRUE(DemoData::WriteDemoData(data.string(), base.string(), error)) << error;
  ASSERT_TRUE(DemoData::LayOutGameFolder(data.string(), folder.Path(), error)) << error;
  const std::string frames = (fs::temp_directory_path() / ("velmora-demo-frames-" + std::to_string(getpid()))).string();
  const std::vector<std::string> environment = {std::string(kFramesVariable) + "=" + frames};
  for (const char* run : {"DemoFirstRun", "DemoSecondRun", "DemoThirdRun"}) {
    const ChildRun child = folder.Run(run, environment);
    EXPECT_EQ(child.exitCode, 0) << run << "\n" << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << run << "\n" << child.output;
  }
  std::error_code ignored;
  if (fs::is_empty(frames, ignored)) fs::remove(frames, ignored);
}

}  // namespace
}  // namespace Velmora::GameRun
