/*
 * Checks the two button groups the menu widgets use: which buttons receive the cursor, when
 * effects come in and go out, how long opening and closing take, and what the draw calls put out.
 * Buttons and effects are thin spies over the real classes, drawn quads are read back from a
 * recording, and captions are switched through m_Menu's configuration. Tests that need the cursor
 * to reach a button set m_State to open first, since a new group starts closed.
 */
#include "game/widget/tests/MenuFixture.h"

#include "game/core/GameConfigSlot.h"
#include "game/widget/ButtonManager.h"
#include "sdk/base/math/Matrix2D.h"

namespace MenuTesting {
namespace {

using VostGameSDK4th::GameBase::CButton;
using VostGameSDK4th::GameBase::CNullMotionTexture;
using VostGameSDK4th::Base::Math::Identity;

// A plain button that remembers the cursor each frame gave it.
class SpyButton : public CButton {
 public:
  // Buttons take (x, y, click) while the groups take (click, x, y); the record keeps the button's
  // order. Forwarding to the base keeps the hover and check states working.
  bool UpdateCursor(int x, int y, bool click) override {
    seen = {x, y, click ? 1 : 0};
    return CButton::UpdateCursor(x, y, click);
  }
  std::vector<int> seen;
};

// An effect that counts its updates.
class CountingEffect : public CNullMotionTexture {
 public:
  void Update() override {
    ++updates;
    CNullMotionTexture::Update();
  }
  int updates = 0;
};

class ButtonManagerTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Open(640, 360);
    m_Cells = MakeSolid(50, 10);  // five 10 x 10 state cells
    m_EffectPicture = MakeSolid(8, 8);
  }
  // A button whose hit rectangle is (left, 0) - (right, 10).
  void Make(SpyButton& button, int left, int right) {
    // A failed ASSERT_TRUE leaves only Make; the calling test goes on, already marked as failed.
    ASSERT_TRUE(button.Create(m_Cells.get(), 5, 1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0));
    button.SetPosition(left, 0);
    button.SetHitRect(left, 0, right, 10);
  }
  void MakeEffect(CountingEffect& effect) { effect.SetTexture(m_EffectPicture.get()); }
  std::unique_ptr<G3D::CTextureSingle> MakeSolid(int w, int h) {
    auto texture = std::make_unique<G3D::CTextureSingle>();
    // EXPECT is used because the ASSERT macros need a function returning void.
    EXPECT_TRUE(texture->Create(w, h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    texture->Fill(0xFFFFFFFF);
    return texture;
  }
  template <class Group>
  std::vector<DWORD> DrawnAlphas(Group& group) {
    StartRecording();
    group.Draw();
    std::vector<DWORD> alphas;
    // One entry per quad, taken from the top byte of its first vertex, so the list's size also
    // counts the quads of this one Draw.
    for (const auto& quad : DrawnQuads()) alphas.push_back(quad[0].diffuse >> 24);
    return alphas;
  }

  // Buttons and effects receive raw pointers to these pictures, so the fixture owns them for the
  // whole test.
  std::unique_ptr<G3D::CTextureSingle> m_Cells, m_EffectPicture;
};

TEST_F(ButtonManagerTest, TheCursorReachesTheButtonsUpToTheFirstThatHoldsIt) {
  SpyButton one, two, three;
  Make(one, 0, 10);
  Make(two, 20, 40);
  Make(three, 30, 50);  // overlaps the second
  CButtonManager group;
  group.SetOwner(m_Menu.get());
  group.AddButton(&one, nullptr);
  group.AddButton(&two, nullptr);
  group.AddButton(&three, nullptr);
  group.m_State = BUTTON_GROUP_OPEN;
  // 35 lies outside the first button (0 to 10) but inside both the second (20 to 40) and the third
  // (30 to 50). The second, added earlier, wins, and the third is told the cursor is at -9999 with
  // no click.
  group.UpdateCursor(true, 35, 5);
  EXPECT_EQ((std::vector<int>{35, 5, 1}), one.seen);
  EXPECT_EQ((std::vector<int>{35, 5, 1}), two.seen);
  EXPECT_EQ((std::vector<int>{-9999, -9999, 0}), three.seen);
  EXPECT_TRUE(two.IsOnCheck());
  EXPECT_FALSE(three.IsOver());
  // A disabled button shields the later ones just the same.
  two.Disable();
  group.UpdateCursor(true, 35, 5);
  EXPECT_EQ((std::vector<int>{-9999, -9999, 0}), three.seen);
}

TEST_F(ButtonManagerTest, AClosedGroupPassesNoClick) {
  SpyButton one;
  Make(one, 0, 10);
  // Each state gets a fresh group, but the button is shared, so a click let through by one of them
  // would leave it checked.
  for (int state : {BUTTON_GROUP_CLOSED, BUTTON_GROUP_OPENING, BUTTON_GROUP_CLOSING}) {
    CButtonManager2 group;
    group.AddButton(&one, nullptr, nullptr);
    group.m_State = state;
    group.UpdateCursor(true, 5, 5);
    EXPECT_EQ((std::vector<int>{-9999, -9999, 0}), one.seen) << "state " << state;
    EXPECT_FALSE(one.IsCheck());
  }
  // m_State is left as constructed here, which shows that a new group starts closed.
  CButtonManager closed;
  closed.AddButton(&one, nullptr);
  closed.UpdateCursor(true, 5, 5);
  EXPECT_FALSE(one.IsCheck());
}

TEST_F(ButtonManagerTest, MovingFromOneButtonToAnotherSwapsTheirEffects) {
  SpyButton a, b;
  Make(a, 0, 10);
  Make(b, 20, 30);
  CountingEffect effectA, effectB;
  MakeEffect(effectA);
  MakeEffect(effectB);
  CButtonManager group;
  group.SetOwner(m_Menu.get());
  group.AddButton(&a, &effectA);
  group.AddButton(&b, &effectB);
  group.m_State = BUTTON_GROUP_OPEN;
  group.UpdateCursor(false, 5, 5);
  group.Update();
  EXPECT_TRUE(effectA.IsVisible());
  EXPECT_FALSE(effectB.IsVisible());
  group.UpdateCursor(false, 25, 5);
  group.Update();
  EXPECT_TRUE(effectB.IsVisible()) << "B's effect came in";
  EXPECT_FALSE(effectA.IsVisible()) << "A's effect went out";
  // Off every button: every visible effect starts going out after the frame's updates.
  group.UpdateCursor(false, 100, 100);
  group.Update();
  EXPECT_TRUE(effectB.IsOut());
  // Three group updates gave three each, so an effect is updated even while it is hidden.
  EXPECT_EQ(3, effectA.updates);
  EXPECT_EQ(3, effectB.updates);
}

TEST_F(ButtonManagerTest, ASharedEffectOnlyComesInAndIsUpdatedOncePerFrame) {
  SpyButton a, b;
  Make(a, 0, 10);
  Make(b, 20, 30);
  CountingEffect shared;
  MakeEffect(shared);
  CButtonManager2 group;
  group.AddButton(&a, &shared, nullptr);
  group.AddButton(&b, &shared, nullptr);
  group.m_State = BUTTON_GROUP_OPEN;
  group.UpdateCursor(false, 5, 5);
  group.Update();
  group.UpdateCursor(false, 25, 5);
  group.Update();
  EXPECT_TRUE(shared.IsVisible()) << "not sent out by its other entry";
  // Two frames and two entries, yet 2 updates rather than 4: the shared effect is not advanced
  // twice.
  EXPECT_EQ(2, shared.updates);
}

TEST_F(ButtonManagerTest, WithTheEffectsSwitchOffEffectsStartButAreNotDrawn) {
  SpyButton a;
  Make(a, 0, 10);
  CountingEffect effect;
  MakeEffect(effect);
  CButtonManager group;
  group.SetOwner(m_Menu.get());
  group.AddButton(&a, &effect);
  group.m_State = BUTTON_GROUP_OPEN;
  // The switch only hides effects. Their state keeps running, so turning it on again shows the
  // effect at once without another Update.
  m_Menu->config.ConfigData[Velmora::CONFIG_CAPTIONS] = 0;
  group.UpdateCursor(false, 5, 5);
  group.Update();
  EXPECT_TRUE(effect.IsVisible());
  EXPECT_EQ(1u, DrawnAlphas(group).size()) << "the button only";
  StartRecording();
  group.DrawEffectTransform(Identity());
  EXPECT_TRUE(DrawnQuads().empty());
  m_Menu->config.ConfigData[Velmora::CONFIG_CAPTIONS] = 1;
  EXPECT_EQ(2u, DrawnAlphas(group).size()) << "button and effect";
  // Closed: the effect is still drawn, the button not.
  group.m_State = BUTTON_GROUP_CLOSED;
  EXPECT_EQ(1u, DrawnAlphas(group).size());
}

TEST_F(ButtonManagerTest, TheSecondGroupOpensAndClosesOverTwentyUpdates) {
  SpyButton a, b;
  Make(a, 0, 10);
  Make(b, 20, 30);
  CButtonManager2 group;
  group.AddButton(&a, nullptr, nullptr);
  group.AddButton(&b, nullptr, nullptr);
  group.Open();
  // The 20th update completes the opening, so the state must still be opening after 19. The second
  // Open at update 10 must not restart the count.
  for (int update = 1; update <= 19; ++update) {
    group.Update();
    if (update == 10) group.Open();  // changes nothing
    ASSERT_EQ(BUTTON_GROUP_OPENING, group.m_State) << "update " << update;
  }
  group.Update();
  EXPECT_EQ(BUTTON_GROUP_OPEN, group.m_State);
  group.Close();
  group.Close();
  for (int update = 1; update <= 19; ++update) group.Update();
  EXPECT_EQ(BUTTON_GROUP_CLOSING, group.m_State);
  // 19 closing updates are already spent; opening still needs its own full 20.
  group.Open();  // back the other way, counted afresh
  for (int update = 1; update <= 19; ++update) group.Update();
  EXPECT_EQ(BUTTON_GROUP_OPENING, group.m_State);
  group.Update();
  EXPECT_EQ(BUTTON_GROUP_OPEN, group.m_State);

  CButtonManager2 empty;
  // With no buttons there is nothing to wait for, and a single update finishes either direction.
  empty.Open();
  empty.Update();
  EXPECT_EQ(BUTTON_GROUP_OPEN, empty.m_State);
  empty.Close();
  empty.Update();
  EXPECT_EQ(BUTTON_GROUP_CLOSED, empty.m_State);
  group.Clear();
  EXPECT_TRUE(group.m_Buttons.empty());
  EXPECT_EQ(BUTTON_GROUP_CLOSED, group.m_State);
}

TEST_F(ButtonManagerTest, EntryAlphaZeroIsClearInDrawButOpaqueInTheSecondGroupsTransform) {
  SpyButton a;
  Make(a, 0, 10);
  CButtonManager first;
  first.SetOwner(m_Menu.get());
  first.AddButton(&a, nullptr);
  first.m_State = BUTTON_GROUP_OPEN;
  // An entry alpha of 0 makes Draw emit a fully clear quad, not skip it, in both groups.
  // DrawTransform of the second group treats the same 0 as opaque, giving 0xFF.
  first.m_Buttons[0].alpha = 0;
  EXPECT_EQ((std::vector<DWORD>{0}), DrawnAlphas(first));
  CButtonManager2 second;
  second.AddButton(&a, nullptr, nullptr);
  second.m_State = BUTTON_GROUP_OPEN;
  second.m_Buttons[0].alpha = 0;
  EXPECT_EQ((std::vector<DWORD>{0}), DrawnAlphas(second));
  StartRecording();
  second.DrawTransform(Identity());
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(0xFFu, quads[0][0].diffuse >> 24);
  // One colour for the whole first group.
  StartRecording();
  // The passed alpha 0x80 replaces the entry's 0, and the black colour part is not used: the quad
  // comes out as 0x80FFFFFF.
  first.DrawTransformColor(Identity(), 0x80000000);
  const auto coloured = DrawnQuads();
  ASSERT_EQ(1u, coloured.size());
  EXPECT_EQ(0x80FFFFFFu, coloured[0][0].diffuse);
}

TEST_F(ButtonManagerTest, HoverAndMarkEffectsOfTheButtonUnderTheCursor) {
  SpyButton a, b;
  Make(a, 0, 10);
  Make(b, 20, 30);
  CountingEffect hoverA, markA, hoverB, markB;
  for (auto* effect : {&hoverA, &markA, &hoverB, &markB}) MakeEffect(*effect);
  CButtonManager2 group;
  group.SetOwner(m_Menu.get());
  group.AddButton(&a, &hoverA, &markA);
  group.AddButton(&b, &hoverB, &markB);
  group.m_State = BUTTON_GROUP_OPEN;
  // x = 5 is over the first button only, so the second button's effects must add nothing to the
  // counts below.
  group.UpdateCursor(false, 5, 5);
  group.Update();
  StartRecording();
  group.DrawEffectTransform(Identity());
  EXPECT_EQ(2u, DrawnQuads().size()) << "hover and mark of the first button";
  StartRecording();
  group.DrawMarkTransform(Identity());
  EXPECT_EQ(1u, DrawnQuads().size()) << "only the first mark is shown";
  m_Menu->config.ConfigData[Velmora::CONFIG_CAPTIONS] = 0;
  StartRecording();
  group.DrawEffectTransform(Identity());
  group.DrawMarkTransform(Identity());
  EXPECT_TRUE(DrawnQuads().empty());
}

}  // namespace
}  // namespace MenuTesting
