#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/gameframewithscript/tests/RoomSceneFixture.h"

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace GameBase = VostGameSDK4th::GameBase;

// The shared behaviour in the order a list scene runs it: objects and buttons of places 0-29.
class ListScene : public CLayoutExecuteScene {
 public:
  explicit ListScene(CAPTION_RULE rule = CAPTION_ON_ENTER) : m_Rule(rule) {}
  void Initialize() override {
    _BeginLayout();
    _ReadLayout("cfg\\Scene.ini", CSceneLayout::RECORD_OBJECT, kSceneButtonKeys);
  }
  void Update() override {
    _UpdateMessageBox();
    _UpdateQuitFade();
    GetLayout()->Update();
    _UpdateReturnKey();
    if (!_UpdatePageButtons(m_Rule)) GetLayout()->LeaveCaptions();
    _AnswerQuestion();
    _NavigationActions(true);
  }
  void Draw() override {
    GetLayout()->DrawObjects();
    GetLayout()->DrawButtons();
    _DrawCaptions();
    _DrawMessageBoxAndFade();
  }
  void Finalize() override { _EndLayout(); }

 private:
  CAPTION_RULE m_Rule;
};

class LayoutExecuteSceneTest : public RoomSceneFixture<ListScene> {
 protected:
  void SetUp() override {
    RoomSceneFixture::SetUp();
    m_Kind = ExecuteScene_CgView;
    m_Caption = Image("caption.bmp", 12, 4);
  }
  std::unique_ptr<ListScene> MakeScene() override { return std::make_unique<ListScene>(m_Rule); }
  // The scene on a fresh frame, standing in for the current scene of the stack; questions asked,
  // as the configuration has them by default.
  ListScene& Open(const std::string& text, CLayoutExecuteScene::CAPTION_RULE rule = CLayoutExecuteScene::CAPTION_ON_ENTER) {
    m_Rule = rule;
    return RoomSceneFixture::Open("Scene.ini", &text, [](CGameFrameWithScript& frame) { SetConfirmations(frame, 1); });
  }
  GameBase::CMotionTextureBase* Motion(int place) { return m_Scene->GetLayout()->Caption(place)->motion.get(); }
  static void SetConfirmations(CGameFrameWithScript& frame, int value) { frame.GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = value; }
  void SetConfirmations(int value) { SetConfirmations(*m_GameFrame, value); }
  int32_t TopKind() { return Records().back().kind; }

  std::string m_Caption;
  CLayoutExecuteScene::CAPTION_RULE m_Rule = CLayoutExecuteScene::CAPTION_ON_ENTER;
};

// Two buttons under one cursor: the first in place order takes it; the second gets no click.
TEST_F(LayoutExecuteSceneTest, OneButtonAFrameTakesTheCursor) {
  Open(ButtonRecord("#button_gotoload", 0, 0) + ButtonRecord("#button_gotosave", 5, 0));
  m_Mouse.pos = POINT{7, 5};
  Frames(1);
  EXPECT_TRUE(Button(0)->IsOver());
  EXPECT_FALSE(Button(1)->IsOver());
  Click(7, 5);
  EXPECT_EQ(ExecuteScene_Save, TopKind());
  EXPECT_TRUE(m_GameFrame->GetSceneControl().IsBusy()) << "a transition runs";
  EXPECT_EQ(2u, Records().size()) << "a jump replaces the top record";
}

// Places 0-5 jump to their scenes, place 8 returns.
TEST_F(LayoutExecuteSceneTest, NavigationPlacesJumpOrReturn) {
  const std::pair<std::string, int32_t> cases[] = {
      {"#button_gotosave", ExecuteScene_Save},         {"#button_gotoload", ExecuteScene_Load},
      {"#button_gotocgview", ExecuteScene_CgView},     {"#button_gotoplayview", ExecuteScene_PlayView},
      {"#button_gotosoundview", ExecuteScene_SoundView}, {"#button_gotoconfig", ExecuteScene_Config},
      {"#button_return", 0}};
  for (const auto& [key, kind] : cases) {
    SCOPED_TRACE(key);
    Open(ButtonRecord(key, 20, 20));
    Click(25, 25);
    EXPECT_EQ(kind, TopKind());
    EXPECT_EQ(kind == 0 ? 1u : 2u, Records().size());
  }
}

// No scene button reacts while a transition is queued or while the box is shown.
TEST_F(LayoutExecuteSceneTest, ButtonsWaitForTransitionsAndTheBox) {
  const std::string file = ButtonRecord("#button_gotosave", 0, 30) + ButtonRecord("#button_gototitle", 0, 0);
  Open(file);
  m_GameFrame->GetSceneControl().SetTrans(1, 20);
  Click(5, 35);
  EXPECT_FALSE(Button(0)->IsCheck());
  EXPECT_EQ(ExecuteScene_CgView, TopKind());
  Open(file);
  Click(5, 5);
  ASSERT_TRUE(m_Scene->GetMessageBox()->IsOpen());
  for (int frames : {0, 200}) {
    for (int i = 0; i < frames && m_Scene->GetMessageBox()->IsMoving(); ++i) Frames(1);
    Click(5, 35);
    EXPECT_FALSE(Button(0)->IsCheck());
    EXPECT_EQ(ExecuteScene_CgView, TopKind());
  }
}

// Without questions title and quit act at once; with them they ask, and no unchecks the button.
TEST_F(LayoutExecuteSceneTest, TitleAndQuitAskOnlyWithConfirmations) {
  const std::string file = ButtonRecord("#button_gototitle", 0, 0) + ButtonRecord("#button_gotoexit", 20, 0);
  Open(file);
  SetConfirmations(0);
  Click(5, 5);
  EXPECT_EQ(ExecuteScene_Clear_JumpTitleScene, TopKind());
  Open(file);
  SetConfirmations(0);
  Click(25, 5);
  EXPECT_TRUE(m_Scene->IsQuitting());
  EXPECT_FALSE(m_Scene->GetMessageBox()->IsOpen());

  for (const auto& [x, question, place] : {std::tuple{5, 1, 6}, std::tuple{25, 0, 7}}) {
    SCOPED_TRACE(question);
    Open(file);
    SetConfirmations(1);
    Click(x, 5);
    EXPECT_TRUE(m_Scene->GetMessageBox()->IsOpen());
    EXPECT_EQ(question, m_Scene->GetMessageBox()->GetQuestion());
    EXPECT_TRUE(Button(place)->IsCheck());
    EXPECT_EQ(2u, Records().size());
    EXPECT_FALSE(m_Scene->IsQuitting());
    SettleBox();
    Click(33, 27);  // the box's no button, 8 x 8 at (30, 24)
    EXPECT_FALSE(m_Scene->GetMessageBox()->IsOpen());
    EXPECT_FALSE(Button(place)->IsCheck());
    EXPECT_FALSE(m_Scene->IsQuitting());
  }
}

// The box's yes: title clears and jumps, quit starts the fade.
TEST_F(LayoutExecuteSceneTest, YesAnswersTheQuestion) {
  const std::string file = ButtonRecord("#button_gototitle", 0, 0) + ButtonRecord("#button_gotoexit", 20, 0);
  for (const auto& [x, title] : {std::pair{5, true}, std::pair{25, false}}) {
    SCOPED_TRACE(title);
    Open(file);
    Click(x, 5);
    SettleBox();
    Click(15, 27);  // the box's yes button, 8 x 8 at (12, 24)
    EXPECT_EQ(title, TopKind() == ExecuteScene_Clear_JumpTitleScene);
    EXPECT_EQ(!title, m_Scene->IsQuitting());
  }
}

// GK_NO: with the box open it closes the box and stays; else the scene returns.
TEST_F(LayoutExecuteSceneTest, ReturnKeyClosesTheBoxOrReturns) {
  Open(ButtonRecord("#button_gototitle", 0, 0));
  Click(5, 5);
  SettleBox();
  PressCancel();
  EXPECT_FALSE(m_Scene->GetMessageBox()->IsOpen());
  EXPECT_FALSE(Button(6)->IsCheck());
  EXPECT_EQ(2u, Records().size());
  SettleBox();
  PressCancel();
  EXPECT_EQ(1u, Records().size());
}

// Without its file the scene has nothing, and the return key still returns.
TEST_F(LayoutExecuteSceneTest, MissingFileLeavesTheReturnKey) {
  Open("// nothing\n");
  std::filesystem::remove(m_Folder.Path("cfg/Scene.ini"));
  m_Scene->Finalize();
  m_Scene->Initialize();
  EXPECT_EQ(nullptr, Button(0));
  PressCancel();
  EXPECT_EQ(1u, Records().size());
}

// The fade darkens 0 to 255 over 60 frames, mutes both talk managers, then asks the close once;
// no button reacts meanwhile.
TEST_F(LayoutExecuteSceneTest, QuitFadeDarkensMutesAndCloses) {
  Open(ButtonRecord("#button_gotoexit", 20, 0) + ButtonRecord("#button_gotosave", 0, 20));
  SetConfirmations(0);
  Click(25, 5);
  ASSERT_TRUE(m_Scene->IsQuitting());
  EXPECT_TRUE(m_GameFrame->GetTalkManager()->GetSoundManager().IsMute());
  EXPECT_TRUE(m_GameFrame->GetPlayViewTalkManager()->GetSoundManager().IsMute());
  Click(5, 25);
  EXPECT_EQ(2u, Records().size()) << "no jump during the fade";
  EXPECT_EQ(ExecuteScene_CgView, TopKind());
  PressCancel();
  EXPECT_EQ(2u, Records().size()) << "no return during the fade";
  // The press started it; five frames have stepped it since.
  EXPECT_EQ(255 * 5 / CQuitFade::kFrames, m_Scene->GetQuitFade().GetAlpha());
  Frames(CQuitFade::kFrames - 6);
  EXPECT_LT(m_Scene->GetQuitFade().GetAlpha(), 255);
  EXPECT_EQ(0, m_App->forceCloses);
  Frames(1);
  EXPECT_EQ(255, m_Scene->GetQuitFade().GetAlpha());
  EXPECT_EQ(1, m_App->forceCloses);
}

// A caption shared by two buttons stays in between them; a caption going out comes in again at
// once; a checked stay-checked button asks for none.
TEST_F(LayoutExecuteSceneTest, CaptionsFollowTheCursor) {
  for (auto rule : {CLayoutExecuteScene::CAPTION_ON_ENTER, CLayoutExecuteScene::CAPTION_WHILE_ASKING}) {
    SCOPED_TRACE(rule);
    Open(ButtonRecord("#button_gotosave", 0, 0, m_Caption, 40, 40) +
             ButtonRecord("#button_gotoload", 10, 0, m_Caption, 40, 40) +
             ButtonRecord("#button_gotocgview", 30, 0, m_Caption, 40, 30),
         rule);
    GameBase::CMotionTextureBase* shared = Motion(0);
    GameBase::CMotionTextureBase* own = Motion(2);
    ASSERT_NE(nullptr, shared);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(nullptr, Motion(1));
    m_Mouse.pos = POINT{5, 5};
    Frames(5);
    EXPECT_TRUE(shared->IsVisible());
    EXPECT_FALSE(shared->IsOut());
    m_Mouse.pos = POINT{15, 5};
    Frames(1);
    EXPECT_TRUE(shared->IsVisible() && !shared->IsOut()) << "the same caption stays in";
    m_Mouse.pos = POINT{35, 5};
    Frames(1);
    EXPECT_TRUE(shared->IsOut());
    EXPECT_TRUE(own->IsVisible() && !own->IsOut());
    m_Mouse.pos = POINT{5, 5};
    Frames(1);
    EXPECT_TRUE(shared->IsVisible() && !shared->IsOut()) << "in again at once";
    m_Mouse.pos = POINT{60, 60};
    Frames(1);
    EXPECT_TRUE(shared->IsOut());
    Button(2)->Check();
    m_Mouse.pos = POINT{35, 5};
    Frames(2);
    EXPECT_FALSE(own->IsVisible() && !own->IsOut()) << "a checked button that stays checked asks for none";
  }
}

// Int 13 at 0: captions come and go but none is drawn.
TEST_F(LayoutExecuteSceneTest, CaptionSwitchHidesCaptionsOnly) {
  for (int captions : {1, 0}) {
    SCOPED_TRACE(captions);
    Open(ButtonRecord("#button_gotosave", 0, 0, m_Caption, 40, 40));
    m_GameFrame->GetConfigData().ConfigData[CONFIG_CAPTIONS] = captions;
    m_Mouse.pos = POINT{5, 5};
    Frames(CSceneLayout::kCaptionFrames);
    StartRecording();
    Frames(1);
    bool drawn = false;
    for (const auto& quad : DrawnQuads()) drawn = drawn || (TopLeft(quad).x == 40 && TopLeft(quad).y == 40);
    EXPECT_EQ(captions != 0, drawn);
    EXPECT_TRUE(Motion(0)->IsVisible());
  }
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
