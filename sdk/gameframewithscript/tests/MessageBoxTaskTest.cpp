/*
 * Tests the question box that slides in over a dimmed screen. A test that wants a layout file
 * writes it before making the box, because the dim layer is checked right after construction. Then
 * Open loads a question by number, Show and Hide start the slides, and Update moves them one step
 * at a time. Positions and opacity are read from the quads recorded while Draw runs.
 */
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/gameframewithscript/tests/LayoutFixture.h"

namespace GameFrameWithScriptTesting {
namespace {

using State = CGameScript_MessageBoxTask::STATE;

class MessageBoxTest : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    m_Plate = Image("plate.bmp", 32, 16);
    m_Buttons = Image("yesno.bmp", 40, 8);
  }
  // A button record of 8 x 8 cells at (x, y).
  std::string Button(int x, int y) {
    // The 40 x 8 picture under the 5,1 grid gives cells 8 pixels wide, and the five pairs pick
    // cells 0 to 4 in turn.
    return m_Buttons + "\n" + std::to_string(x) + "," + std::to_string(y) + "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n";
  }
  std::string Plate(const std::string& file) { return file + "\n10,20\n1 1\n0 0\n"; }
  // Exit: plate and two buttons; the title question twice (the later counts); the save question
  // cut short after its plate position.
  void WriteLayouts() {
    // The last button stands after the closing ##, outside its record, so the save question must
    // come out with no button at all.
    WriteCfg("MessageBox.ini", "// questions\n#msgbox_exit\n" + Plate(m_Plate) + Button(12, 24) + Button(30, 24) +
                                   "##\nstray line\n#msgbox_gototitle\n" + Plate("missing.bmp") + "##\n" +
                                   "#msgbox_gototitle\n" + Plate(m_Plate) + Button(12, 24) + "##\n" +
                                   "#msgbox_moresave\n" + m_Plate + "\n10,20\n##\n" + Button(1, 1));
  }
  void Updates(CGameScript_MessageBoxTask& box, int count) {
    for (int i = 0; i < count; ++i) box.Update();
  }
  std::string m_Plate, m_Buttons;
};

TEST_F(MessageBoxTest, RecordsMakeTheirPlatesAndButtons) {
  WriteLayouts();
  CGameScript_MessageBoxTask box(m_Pool.get(), kScreenWidth, kScreenHeight);
  EXPECT_TRUE(box.HasDimLayer());
  struct Case {
    int kind;
    bool opens;
    int buttons;
  } const cases[] = {{0, true, 2}, {1, true, 1}, {2, true, 0}, {3, false, 0}, {19, false, 0}, {20, false, 0},
                     {-1, false, 0}};
  // One box goes through all the cases, so kind 3 also checks that a failed Open drops what kind 2
  // had loaded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.opens, box.Open(c.kind));
    EXPECT_EQ(c.opens, box.IsLoaded());
    EXPECT_EQ(State::STATE_CLOSED, box.GetState()) << "nothing shows before Show";
    for (int i = 0; i < CGameScript_MessageBoxTask::kButtons; ++i)
      EXPECT_EQ(i < c.buttons, box.GetButton(i) != nullptr) << i;
    if (c.opens) {
      EXPECT_EQ(c.kind, box.GetQuestion());
    }
  }
}

TEST_F(MessageBoxTest, WithoutTheFileNothingOpensAndNoLayerExists) {
  CGameScript_MessageBoxTask box(m_Pool.get(), kScreenWidth, kScreenHeight);
  EXPECT_FALSE(box.HasDimLayer());
  for (int kind : {0, 1, 2}) EXPECT_FALSE(box.Open(kind));
  box.Show();
  box.Update();
  StartRecording();
  box.Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(MessageBoxTest, SlidesInAndOutOverFifteenUpdates) {
  WriteLayouts();
  CGameScript_MessageBoxTask box(m_Pool.get(), kScreenWidth, kScreenHeight);
  ASSERT_TRUE(box.Open(0));
  box.Hide();
  EXPECT_EQ(State::STATE_CLOSED, box.GetState()) << "Hide while closed does nothing";
  box.Show();
  StartRecording();
  box.Draw();
  auto quads = DrawnQuads();
  ASSERT_EQ(4u, quads.size()) << "dim layer, plate, two buttons";
  EXPECT_EQ(0u, quads[0][0].diffuse >> 24) << "invisible at the start";
  EXPECT_EQ(kScreenWidth, BottomRight(quads[0]).x);
  EXPECT_EQ(kScreenHeight, BottomRight(quads[0]).y);
  EXPECT_EQ(20 - 100, TopLeft(quads[1]).y) << "plate 100 pixels above its place";
  EXPECT_EQ(24 - 100, TopLeft(quads[2]).y) << "buttons with it";
  EXPECT_EQ(30, TopLeft(quads[3]).x);
  // 5 updates here and 9 below make 14, one short of the full slide. Had the second Show restarted
  // it, the single Update after them would not reach STATE_OPEN.
  Updates(box, 5);
  box.Show();  // a second Show while opening changes nothing
  Updates(box, 9);
  EXPECT_EQ(State::STATE_OPENING, box.GetState());
  EXPECT_TRUE(box.IsMoving());
  box.Update();
  EXPECT_EQ(State::STATE_OPEN, box.GetState());
  EXPECT_FALSE(box.IsMoving());
  StartRecording();
  box.Draw();
  quads = DrawnQuads();
  ASSERT_EQ(4u, quads.size());
  EXPECT_EQ(0xFFFFFFFFu, quads[1][0].diffuse);
  EXPECT_EQ(20, TopLeft(quads[1]).y);
  box.Hide();
  // The way out is as long as the way in: 14 updates leave the box closing and the 15th closes it.
  Updates(box, 14);
  EXPECT_EQ(State::STATE_CLOSING, box.GetState());
  EXPECT_FALSE(box.IsOpen());
  box.Update();
  EXPECT_EQ(State::STATE_CLOSED, box.GetState());
  EXPECT_FALSE(box.IsLoaded()) << "the closing slide releases";
  EXPECT_EQ(nullptr, box.GetButton(0));
}

TEST_F(MessageBoxTest, ButtonsTakeClicksOnlyWhileOpen) {
  WriteLayouts();
  CGameScript_MessageBoxTask box(m_Pool.get(), kScreenWidth, kScreenHeight);
  ASSERT_TRUE(box.Open(0));
  box.Show();
  // The point (14, 26) is inside the first button, which covers 12 to 19 across and 24 to 31 down;
  // the second starts at x 30. The 15th pass ends in STATE_OPEN, yet its click must not count
  // either, as it was given while the box was still opening.
  for (int i = 0; i < 15; ++i) {
    box.UpdateCursor(14, 26, true);
    box.Update();
    EXPECT_FALSE(box.GetButton(0)->IsCheck()) << "a click while opening does nothing";
  }
  ASSERT_EQ(State::STATE_OPEN, box.GetState());
  box.UpdateCursor(14, 26, true);
  box.Update();
  EXPECT_TRUE(box.GetButton(0)->IsOnCheck());
  EXPECT_FALSE(box.GetButton(1)->IsCheck());
  box.Restore();
  EXPECT_TRUE(box.HasDimLayer());
  EXPECT_TRUE(box.GetButton(0)->IsCreate());
  EXPECT_TRUE(box.GetButton(0)->IsCheck()) << "state kept over a restore";
}

TEST_F(MessageBoxTest, ShowWhileClosingOpensAgainFromTheStart) {
  WriteLayouts();
  CGameScript_MessageBoxTask box(m_Pool.get(), kScreenWidth, kScreenHeight);
  ASSERT_TRUE(box.Open(1));
  box.Show();
  Updates(box, 15);
  box.Hide();
  Updates(box, 5);
  // Only 5 of the 15 closing updates have run, so the question is still loaded and Show needs no
  // new Open. The slide does not turn round where it is: the plate goes back to y -80 and 15 more
  // updates open it.
  box.Show();
  EXPECT_EQ(State::STATE_OPENING, box.GetState());
  StartRecording();
  box.Draw();
  const auto quads = DrawnQuads();
  ASSERT_EQ(3u, quads.size());
  EXPECT_EQ(20 - 100, TopLeft(quads[1]).y);
  Updates(box, 15);
  EXPECT_EQ(State::STATE_OPEN, box.GetState());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
