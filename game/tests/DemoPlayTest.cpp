// The demo game played whole by a fresh user on a recorded 1920 x 1080 desktop, each run in a
// process of its own (see GameRun.h) on one game folder and one user folder. The player's steps
// are clicks at the controls' hit rectangles, keys, and the skip key held through the story;
// at the points that matter a frame is written and checked for the demo pictures' colours where
// the scenes place them (design positions times the menu scale). A failed check keeps the frame
// and its expectations in a folder named in the output. In the optimised build the device draws
// even the frames it would show again without drawing, and each run checks that they equal the
// frames it kept; in the address-sanitizer build that comparison would double the demo's time, so
// there it runs as the game does.
#include "testsupport/OwnProcessTest.h"
#include "game/tests/GameRun.h"
#include "platform/win32/Owner.h"

#include "game/core/GameKey.h"
#include "game/menu/CgViewScene.h"
#include "game/menu/ConfigScene.h"
#include "game/menu/DataScene.h"
#include "game/menu/PlayViewScene.h"
#include "game/menu/SoundViewScene.h"
#include "game/scene/GameMainScene.h"
#include "game/scene/GameSelectionScene2.h"
#include "game/scene/StoryRoute.h"
#include "game/scene/TitleScene.h"
#include "game/staffroll/StaffRollScene.h"
#include "game/widget/MenuScreen.h"
#include "platform/d3d8/TestHooks.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "tools/common/ToolApp.h"
#include "tools/demodata/DemoData.h"
#include "tools/gamehost/WrappedScene.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <ctime>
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
namespace GameLibrary = VostGameSDK4th::GameLibrary;
using VostGameSDK4th::GameBase::ITask;

constexpr int kFrameLimit = 8000;  // a run that sticks ends here and fails
constexpr const char* kFramesVariable = "VELMORA_DEMO_FRAMES";

// A colour the frame must show at a design point (on the 1280-wide grid).
struct Expect {
  const char* what;
  float x, y;
  uint32_t color;  // 0xRRGGBB
};

// Text the frame must show: at least `least` pixels of the ink colour in the box (screen pixels),
// some of them in its first and in its last quarter, so the whole line is there.
struct Ink {
  std::string what;
  RECT box;
  uint32_t color;  // 0xRRGGBB
  int least;
};

class DemoPlayer;

// A scene of the game, run as it is, that lets the player act at its updates and look after
// its draws.
class DrivenScene : public ToolApp::CWrappedScene {
 public:
  DrivenScene(DemoPlayer& player, int kind, ITask* scene);
  ~DrivenScene() override;
  void Update() override;
  void Draw() override;

 private:
  DemoPlayer& m_Player;
  int m_Kind;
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
    gsl::owner<DrivenScene*> driven = new DrivenScene(*this, kind, scene);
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
  // The next frame drawn, written and checked; `inks` names the text it must show.
  void Shot(const std::string& name, std::vector<Expect> expects,
            std::function<std::vector<Ink>(CApp&)> inks = nullptr) {
    Then("frame " + name, [this, name, expects, inks](CApp& app) {
      if (m_ShotDone) {
        m_ShotDone = false;
        return true;
      }
      m_Shot = name;
      m_Expects = expects;
      m_Inks = inks ? inks(app) : std::vector<Ink>{};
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
    ASSERT_TRUE(ToolApp::SaveRenderTarget(G3D::CD3DDeviceReference::GetDevice(), file.string())) << m_Shot;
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
      if (!_Near(seen, e.color, 6)) {
        char line[200];
        std::snprintf(line, sizeof line, "%s: design (%.0f, %.0f) = pixel (%d, %d): %06X, expected %06X\n", e.what, e.x,
                      e.y, x, y, seen, e.color);
        failures += line;
      }
    }
    for (const Ink& ink : m_Inks) failures += _CheckInk(frame, ink);
    EXPECT_TRUE(failures.empty()) << m_Shot << " (" << file.string() << "):\n" << failures;
    if (failures.empty()) {
      fs::remove(file);
    } else {
      std::ofstream(file.string() + ".txt") << failures;
    }
  }

  static bool _Near(uint32_t seen, uint32_t color, int steps) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int(seen >> shift & 0xFF) - int(color >> shift & 0xFF)) > steps) return false;
    return true;
  }
  static std::string _CheckInk(DemoData::CDemoImage& frame, const Ink& ink) {
    const RECT& b = ink.box;
    const int left = int(b.left), right = int(b.right), quarter = (right - left) / 4;
    int count = 0, first = 0, last = 0;
    for (int y = std::max(int(b.top), 0); y < std::min(int(b.bottom), frame.Height()); ++y)
      for (int x = std::max(left, 0); x < std::min(right, frame.Width()); ++x) {
        if (!_Near(frame.At(x, y) & 0xFFFFFF, ink.color, kInkSteps)) continue;
        ++count;
        first += x < left + quarter;
        last += x >= right - quarter;
      }
    if (count >= ink.least && first > 0 && last > 0) return "";
    char line[240];
    std::snprintf(line, sizeof line, "%s: %d pixels of %06X in (%d, %d)-(%d, %d), %d expected; %d in the first quarter, %d in the last\n",
                  ink.what.c_str(), count, ink.color, left, int(b.top), right, int(b.bottom), ink.least, first, last);
    return line;
  }
  static constexpr int kInkSteps = 24;  // glyph cores; their edges blend into the box

  std::string m_Frames;
  std::vector<Step> m_Steps;
  size_t m_Next = 0;
  std::string m_Shot;
  std::vector<Expect> m_Expects;
  std::vector<Ink> m_Inks;
  bool m_ShotDone = false;
};

DrivenScene::DrivenScene(DemoPlayer& player, int kind, ITask* scene)
    : CWrappedScene(scene), m_Player(player), m_Kind(kind) {
  m_Player.scenes[kind] = scene;
}
DrivenScene::~DrivenScene() { m_Player.scenes.erase(m_Kind); }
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
                   kFirstCg = 0x8A3A3A, kCgPlate = 0xE0E0E0, kMusicHeader = 0x785A3C,
                   kFirstCategoryTitle = 0xB04040;
// Where the sheets' header band and first thumbnail show their colour: below the header's title
// and in the thumbnail's corner, clear of its caption.
constexpr float kHeaderX = 800, kHeaderY = 92, kThumbnailCornerX = 364 + 10, kThumbnailCornerY = 117 + 8;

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

void LeaveMenu(DemoPlayer& p, int kind, int under = SCENE_TITLE_MENU) {
  p.PressUntil("back from scene " + std::to_string(kind), 10, 10, [](CApp&) { return VostButtonRight; },
               [&p, kind](CApp&) { return p.top != kind; });
  p.WaitFor(under);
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

// The frames the device would have shown again without drawing (drawn all the same where the parent
// asks) equal the frames it kept: the frame shortcut changes no picture of the run.
void CheckKeptFrames(DemoPlayer& p) {
  p.Then("the frames shown again equal the frames drawn", [](CApp&) {
    const vost::d3d8::FrameShortcutCount counts =
        vost::d3d8::FrameShortcutCounts(G3D::CD3DDeviceReference::GetDevice()->GetDirect3DDevice());
    EXPECT_GT(counts.repeated, 0);
    EXPECT_EQ(counts.differing, 0) << "of " << counts.repeated;
    std::printf("frames shown again: %d, differing: %d\n", counts.repeated, counts.differing);
    return true;
  });
}

void ExitThroughTheQuestion(DemoPlayer& p) {
  CheckKeptFrames(p);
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

// ---- the story -----------------------------------------------------------------------------

// The running story scene, null while none runs.
CGameMainScene* Story(CApp& app) { return dynamic_cast<CGameMainScene*>(app.m_pStoryScene); }

// The story's sub-scene on top, when it is of the class.
template <class Scene>
Scene* StorySubScene(CApp& app) {
  CGameMainScene* story = Story(app);
  return story ? dynamic_cast<Scene*>(story->GetSubSceneControl().GetCurrentScene()) : nullptr;
}

bool Choosing(CApp& app) {
  const auto* choice = StorySubScene<CGameSelectionScene2>(app);
  return choice && choice->GetPhase() == CGameSelectionScene2::PHASE_CHOOSING && !app.IsSceneBusy();
}

// A button of the message window: the cursor brought onto it until it answers (the plate slides
// up under it), then a click.
void ClickWindowButton(DemoPlayer& p, const std::string& what, int action) {
  const auto button = [action](CApp& app) -> VostGameSDK4th::GameBase::IButton& {
    return *app.m_pTalkManager->GetMsgWinButton(action);
  };
  p.Then("the cursor on " + what, [button](CApp& app) {
    const RECT hit = button(app).GetHitRect();
    VostInjectMouseMove(app.GetHWnd(), (hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2);
    return button(app).IsOver();
  });
  p.ClickButton(what, button);
}

// The question's yes, once it stands open.
void AnswerYes(DemoPlayer& p, const std::string& what) {
  p.Wait(30);
  p.ClickDesign(what + ": yes", 640, 240);
}

// The choices of a route from the first choice to an ending (the row asked, the option taken).
struct Answer {
  int row;
  int option;
};
constexpr Answer kRouteToAnEnding[] = {{10, 0},  {2500, 0}, {2510, 0},  {131, 1},
                                       {401, 1}, {2540, 0}, {1001, 1}, {1501, 1}};
constexpr const char* kEnding = "SCENE29_00_00";
constexpr int kSecondRoundRow = 1949;  // where the first ending's row sends the story

// The skip key held and the route's options taken until its ending's row has run.
void PlayOnToAnEnding(DemoPlayer& p) {
  struct Progress {
    int frame = 0, pressedAt = -1;
    POINT at{};
    std::vector<int> asked;
  };
  auto progress = std::make_shared<Progress>();
  p.Key(VK_CONTROL, true);
  p.Then("the route on to an ending", [progress](CApp& app) {
    Progress& r = *progress;
    HWND window = app.GetHWnd();
    const int frame = ++r.frame;
    const int position = app.m_GameData.LocalSystemData[L_STORY_POSITION];
    if (r.pressedAt >= 0) {  // an option clicked: its press held a few frames, the choice closes
      if (frame == r.pressedAt + 4) VostInjectMouseButton(window, VostButtonLeft, true, r.at.x, r.at.y);
      if (frame == r.pressedAt + 7) VostInjectMouseButton(window, VostButtonLeft, false, r.at.x, r.at.y);
      if (frame > r.pressedAt + 7 && !Choosing(app)) r.pressedAt = -1;
      if (frame > r.pressedAt + 60) r.pressedAt = -1;  // not taken: clicked again
      return false;
    }
    if (Choosing(app)) {
      const int row = position - 1;  // the choice moved the story on to its answer row
      const Answer* answer = nullptr;
      for (const Answer& a : kRouteToAnEnding)
        if (a.row == row) answer = &a;
      if (r.asked.empty() || r.asked.back() != row) r.asked.push_back(row);
      EXPECT_NE(answer, nullptr) << "a choice off the route at row " << row;
      const RECT hit = StorySubScene<CGameSelectionScene2>(app)->GetOption(answer ? answer->option : 0).GetHitRect();
      r.at = POINT{(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2};
      VostInjectMouseMove(window, r.at.x, r.at.y);
      r.pressedAt = frame;
      return false;
    }
    // Unread text does not skip: a click every few frames reads it.
    if (frame % 8 == 0) VostInjectKey(window, VK_RETURN, true);
    if (frame % 8 == 2) VostInjectKey(window, VK_RETURN, false);
    if (position != kSecondRoundRow) return false;
    std::vector<int> route;
    for (const Answer& a : kRouteToAnEnding) route.push_back(a.row);
    EXPECT_EQ(r.asked, route) << "the choices asked";
    return true;
  });
}

// The message box's line and speaker's name where the window places them, in their colours:
// about a stroke of ink per character.
std::vector<Ink> MessageInk(CApp& app) {
  auto& message = app.m_pTalkManager->GetMessageManager().GetMsgTask();
  std::vector<Ink> inks;
  for (auto [what, text] : {std::pair{"the line", &message.GetTextTexture()}, {"the name", &message.GetNameTexture()}}) {
    // From the first character's place to the last one's end, as the texture laid them out.
    const int last = text->GetCharCount(0) - 1;
    int first[2] = {}, end[2] = {}, size[2] = {};
    text->GetCharPosition(0, 0, first);
    text->GetCharPosition(0, last, end);
    text->GetCharSize(0, last, size);
    const RECT box{first[0], first[1], end[0] + size[0] + 1, end[1] + size[1] + 1};
    inks.push_back({std::string(what) + " \"" + text->GetText() + "\"", box, text->GetTextColor() & 0xFFFFFF,
                    (last + 1) * text->GetFont()->m_Height / 2});
  }
  return inks;
}

// The staff roll's logo at its full alpha over the roll's black (0xRRGGBB), and the step of its
// logo phase that holds it so.
constexpr uint32_t kStaffRollLogo = 0x787E96;
constexpr int kLogoShown = 6;
// The digits of the save and load screens.
constexpr uint32_t kDigitInk = 0xE8E8E8;

// The time of a save record's date fields (year, month, day, hour, minute, second).
std::time_t LocalTime(const int32_t* fields) {
  std::tm time{};
  time.tm_year = fields[0] - 1900;
  time.tm_mon = fields[1] - 1;
  time.tm_mday = fields[2];
  time.tm_hour = fields[3];
  time.tm_min = fields[4];
  time.tm_sec = fields[5];
  time.tm_isdst = -1;
  return std::mktime(&time);
}

// The middle of slot 1's thumbnail in the save and load screens: a click there takes the slot,
// not its comment.
constexpr float kThumbnailX = 88 + 77, kThumbnailY = 119 + 43;

// ---- child scenarios ----------------------------------------------------------------------

// A fresh user: the first start at 1024 x 576, the logos, the title, a new game whose first scene
// is read to its end, the story's first choice; slot 1 saved there from the message window, the
// title through the window's Title button, slot 1 loaded back into the choice; the route on to an
// ending, its staff roll cut short, the second round's script, the title; then the window closed,
// answered yes.
TEST_IN_OWN_PROCESS(GameChild, DemoFirstRun) {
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
    return app.m_GameData.LocalSystemData[L_SUB_SCENE_KIND] == SUB_SCENE_SELECTION && Choosing(app);
  });

  // Saved from the message window into slot 1.
  ClickWindowButton(p, "save", GameLibrary::kMsgActionSave);
  p.WaitFor(SCENE_DATA_SAVE);
  p.Wait(20);
  p.ClickDesign("slot 1", kThumbnailX, kThumbnailY);
  AnswerYes(p, "save");
  p.Then("slot 1 saved", [&p](CApp&) { return p.Get<CDataScene>(SCENE_DATA_SAVE).HasThumbnail(0); });
  p.Wait(20);
  p.Shot("saved", {{"the thumbnail's CG", kThumbnailX - 60, kThumbnailY, kFirstCg}});
  LeaveMenu(p, SCENE_DATA_SAVE, SCENE_GAME_MAIN_SKIP_TITLE);
  p.Then("the choice again", Choosing);

  // The title through the window's Title button; slot 1 loaded back into the choice.
  ClickWindowButton(p, "title", GameLibrary::kMsgActionTitle);
  AnswerYes(p, "the title");
  OpenTitleMenu(p);
  p.ClickButton("load", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::LOAD); });
  p.WaitFor(SCENE_DATA_LOAD);
  p.Wait(20);
  p.ClickDesign("slot 1's thumbnail", kThumbnailX, kThumbnailY);
  AnswerYes(p, "load");
  p.WaitFor(SCENE_GAME_MAIN_RESTORE);
  p.Then("the first choice loaded", [](CApp& app) {
    if (!Choosing(app)) return false;
    EXPECT_EQ(app.m_GameData.LocalSystemData[L_STORY_POSITION], kRouteToAnEnding[0].row + 1);
    return true;
  });

  // On to an ending, a line of it shown with its speaker's name; its staff roll cut short once its
  // logo shows; the second round's script; the title.
  PlayOnToAnEnding(p);
  p.Then(std::string(kEnding) + "'s words", [](CApp& app) {
    GameLibrary::CTalkMessageManager& message = app.m_pTalkManager->GetMessageManager();
    if (!message.IsMessageVisible() || message.IsMessageTyping() ||
        app.m_pTalkManager->GetScriptFileName() != CStoryRoute::ScriptFile(kEnding))
      return false;
    VostInjectKey(app.GetHWnd(), VK_CONTROL, false);
    return true;
  });
  p.Wait(20);
  p.Shot("ending", {}, MessageInk);
  p.Then("the staff roll", [](CApp& app) {
    Story(app)->ChangeSubScene(SUB_SCENE_STAFF_ROLL0);
    return true;
  });
  p.Then("the staff roll's logo shown", [](CApp& app) {
    const auto* roll = StorySubScene<CGameStaffRollScene>(app);
    return roll && roll->GetLogoStep() >= kLogoShown;
  });
  p.Shot("staff-roll", {{"the logo", 640, 130, kStaffRollLogo}, {"the black around it", 900, 500, 0x000000}});
  p.PressUntil("the staff roll cut short", 640, 360, [](CApp&) { return VostButtonLeft; }, [](CApp& app) {
    const auto* roll = StorySubScene<CGameStaffRollScene>(app);
    return !roll || roll->GetState() >= STAFF_ROLL_FADING_OUT;
  });
  SkipThrough(p, "second_round");
  p.WaitFor(SCENE_TITLE_MENU);
  CheckKeptFrames(p);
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

// The same user again: the logos first, skipped; the load screen with slot 1, its thumbnail and
// its date; the replay list with the scenes read unlocked, the first
// replayed and returned from; the gallery with the CG the first scene showed; the music room
// playing the title music; the settings with the captions switched off; the exit question.
TEST_IN_OWN_PROCESS(GameChild, DemoSecondRun) {
  UseDesktop(1920, 1080, 32);
  DemoPlayer p;
  p.WaitFor(SCENE_LOGO);
  p.PressUntil("the logos, skipped", 640, 360, [](CApp&) { return VostButtonLeft; },
               [&p](CApp&) { return p.top != SCENE_LOGO; });

  OpenTitleMenu(p);
  p.ClickButton("load", [&p](CApp&) -> auto& { return p.Get<CTitleScene>(SCENE_TITLE_MENU).GetMainButton(CTitleScene::LOAD); });
  p.WaitFor(SCENE_DATA_LOAD);
  p.Wait(20);
  p.Then("slot 1 saved a moment ago", [&p](CApp&) {
    const CDataScene& load = p.Get<CDataScene>(SCENE_DATA_LOAD);
    EXPECT_TRUE(load.HoldsData(0));
    EXPECT_FALSE(load.HoldsData(1));
    const int32_t* saved = load.Heading(0).systemInts.data() + GameLibrary::CGameData::kSaveTimeFirst;
    int now[6] = {};
    GetToday(now[0], now[1], now[2], now[3], now[4], now[5]);
    const double age = std::difftime(LocalTime(now), LocalTime(saved));
    EXPECT_TRUE(age >= 0 && age < 6 * 3600) << "saved " << saved[0] << "-" << saved[1] << "-" << saved[2] << " "
                                            << saved[3] << ":" << saved[4];
    return true;
  });
  p.Shot("load", {{"slot 1's thumbnail", kThumbnailX - 60, kThumbnailY, kFirstCg}}, [](CApp&) {
    // The date row of slot 1: year, month and day drawn from the digit strip.
    const float s = GetMenuScale();
    const RECT date{LONG(313 * s), LONG(140 * s), LONG(504 * s), LONG(160 * s)};
    return std::vector<Ink>{{"slot 1's date", date, kDigitInk, int(8 * 20 * s * s)}};
  });
  LeaveMenu(p, SCENE_DATA_LOAD);

  OpenExtra(p, 1, SCENE_PLAY_VIEW_LIST);
  p.Then("the rows of the scenes read unlocked", [&p](CApp&) {
    // The first room's rows: the first two scenes, both on the route the first run played.
    EXPECT_EQ(p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.GetSlotState(0), SlotState::Unlocked);
    EXPECT_EQ(p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.GetSlotState(1), SlotState::Unlocked);
    return true;
  });
  p.Shot("replay-list", {{"header", kHeaderX, kHeaderY, kReplayHeader}, {"first thumbnail", kThumbnailCornerX, kThumbnailCornerY, kFirstThumbnail}});
  p.ClickButton("the first row", [&p](CApp&) -> auto& { return p.Get<CPlayViewScene>(SCENE_PLAY_VIEW_LIST).m_Sheet.m_SlotButtons[0]; });
  p.WaitFor(SCENE_GAME_MAIN_PLAY_VIEW);
  p.Key(VK_CONTROL, true);
  p.Then("the replay ends", [](CApp& app) { return app.m_ViewReturnState == 2; });
  p.Key(VK_CONTROL, false);
  p.WaitFor(SCENE_PLAY_VIEW_LIST);
  p.Wait(20);
  p.Shot("replay-list-back", {{"header", kHeaderX, kHeaderY, kReplayHeader}, {"first thumbnail", kThumbnailCornerX, kThumbnailCornerY, kFirstThumbnail}});
  LeaveMenu(p, SCENE_PLAY_VIEW_LIST);

  OpenExtra(p, 0, SCENE_CG_GALLERY);
  p.Then("the first CG seen", [&p](CApp&) {
    auto& gallery = p.Get<CCgViewScene>(SCENE_CG_GALLERY);
    EXPECT_EQ(gallery.m_Sheet.GetSlotState(0), SlotState::Unlocked);
    EXPECT_EQ(gallery.m_SeenCount[0], 1);
    EXPECT_EQ(gallery.m_VariantCount[0], 2);
    // The route's ending shows the second CG too.
    EXPECT_EQ(gallery.m_Sheet.GetSlotState(1), SlotState::Unlocked);
    EXPECT_EQ(gallery.m_Sheet.GetSlotState(2), SlotState::Locked);
    return true;
  });
  p.Shot("gallery", {{"header", kHeaderX, kHeaderY, kGalleryHeader},
                     {"the category's title through the header", 20, 10, kFirstCategoryTitle},
                     {"first thumbnail", kThumbnailCornerX, kThumbnailCornerY, kFirstThumbnail}});
  p.ClickButton("the first CG", [&p](CApp&) -> auto& { return p.Get<CCgViewScene>(SCENE_CG_GALLERY).m_Sheet.m_SlotButtons[0]; });
  p.WaitFor(SCENE_INNER_CG);
  p.Wait(20);
  p.Shot("viewer", {{"the CG", 640, 300, kFirstCg}, {"its title plate", 44, 44, kCgPlate}});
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
  p.ClickButton("captions off", [&p](CApp&) -> auto& { return p.Get<CConfigScene>(SCENE_SETTINGS).m_DisplayPage.m_Display[17]; });
  p.Then("the captions off", [](CApp& app) { return app.m_ConfigData.ConfigData[CONFIG_CAPTIONS] == 0; });
  LeaveMenu(p, SCENE_SETTINGS);
  ExitThroughTheQuestion(p);
  EXPECT_EQ(RunGame(&p, kFrameLimit), 0);
  EXPECT_TRUE(p.Done()) << "stuck at: " << p.Remaining();
  ASSERT_FALSE(p.created.empty());
  EXPECT_EQ(p.created.front(), SCENE_LOGO);
}

// The user once more: what the runs before kept (cfg.sav, read.sav) is there at the logo: the
// captions off, the first scene read, its CG seen, the second round, the tracks heard.
TEST_IN_OWN_PROCESS(GameChild, DemoThirdRun) {
  UseDesktop(1920, 1080, 32);
  DemoPlayer p;
  p.WaitFor(SCENE_LOGO);
  p.Wait(30);
  CheckKeptFrames(p);
  p.Then("what was kept", [](CApp& app) {
    EXPECT_EQ(app.m_ConfigData.ConfigData[CONFIG_CAPTIONS], 0) << "the captions";
    EXPECT_TRUE(ReadToItsEnd(app, "SCENE01_00_00"));
    EXPECT_EQ(app.m_ConfigData.CgViewFlag[0], 1) << "the first CG";
    EXPECT_EQ(app.m_ConfigData.GlobalData[GLOBAL_SECOND_ROUND], 1) << "the second round";
    for (const char* track : {"bgm\\M01.ogg", "bgm\\m10.ogg", "bgm\\bgm29.ogg"}) {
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
  GameFolder folder("VelmoraDemoPlay");
  std::string error;
  ASSERT_TRUE(folder.LayOutDemoGame(error)) << error;
  const std::string frames = vost::test::MakeScratchFolder("velmora-demo-frames").string();
  std::vector<std::string> environment = {std::string(kFramesVariable) + "=" + frames};
#ifndef __SANITIZE_ADDRESS__
  environment.push_back("VOST_D3D8_FRAME_SHORTCUT=verify");
#endif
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
