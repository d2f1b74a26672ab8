/*
 * Exercises the button and particle sprite tasks twice over: directly as C++ objects, and by
 * sprite id through functions called from script text. The fixtures write small bitmaps, build a
 * task from them in Make, and then advance it by hand, so a test decides exactly how many frames
 * pass. Results are read from the task's own getters, from the quads and device calls recorded
 * between StartRecording and the reading, or from the typed text that Eval returns.
 */
#include "sdk/gameframewithscript/tests/GameScriptFixture.h"

#include <algorithm>

namespace GameFrameWithScriptTesting {
namespace {

using VostGameSDK4th::GameBase::CButtonEx;
using VostGameSDK4th::GameBase::IButton;

// Five column and row pairs, all in row 0, matching the 5 by 1 grid passed to Load. The 50 x 10
// picture thus gives 10 x 10 cells.
constexpr SCRIPT_BUTTON_CELLS kCells{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}};

// Holds one button picture. Its static Frame hides the base class Frame, so the script test must
// write GameScriptFixture::Frame to run the script object instead of a single task.
class GameScriptButtonTest : public GameScriptFixture {
 protected:
  void SetUp() override {
    GameScriptFixture::SetUp();
    m_File = Picture("buttons.bmp", 50, 10);
    // Picture returns the path wrapped in quotes for use in script text. Load needs the bare path,
    // so the first and last characters are cut off.
    m_File = m_File.substr(1, m_File.size() - 2);
  }
  // A 10 x 10 button of the kind at (20, 10).
  std::unique_ptr<CGameScript_ButtonSpriteTask> Make(int kind) {
    // The task gets a raw pointer to the fixture's pool. Tests keep the task in a local variable,
    // so it is destroyed before TearDown resets the pool.
    auto task = std::make_unique<CGameScript_ButtonSpriteTask>(m_Pool.get());
    // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(task->Load(kind, m_File, false, 5, 1, kCells));
    task->SetPosition(20, 10);
    return task;
  }
  // One frame of its owner: the cursor over the button, clicked or not, then the update.
  static void Frame(CGameScript_ButtonSpriteTask& task, bool click) {
    // The cursor goes in before the update, so the update of the same frame already acts on the
    // click.
    task.GetButton()->UpdateCursor(25, 15, click);
    task.Update();
  }
  std::string m_File;
};

// The remainder of kind by 3 picks the behaviour: 0 stays checked, 1 lets go by itself, 2 toggles.
// Kind 5, for instance, leaves 2 and is at least 3, so it toggles and pulses.
TEST_F(GameScriptButtonTest, TheKindsCheckStayToggleAndPulse) {
  for (int kind = 0; kind < 6; ++kind) {
    SCOPED_TRACE(kind);
    auto task = Make(kind);
    IButton* button = task->GetButton();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(kind >= 3, dynamic_cast<CButtonEx*>(button) != nullptr) << "3 to 5 pulse";
    Frame(*task, true);
    EXPECT_TRUE(button->IsCheck());
    EXPECT_TRUE(button->IsOnCheck());
    // Frames 2 to 6 after the click's own.
    for (int frame = 2; frame <= 6; ++frame) Frame(*task, false);
    // Six updates have run by now, the click's own and five more, and even a push button still
    // holds.
    EXPECT_TRUE(button->IsCheck());
    Frame(*task, false);  // the seventh update counting the click's frame
    EXPECT_EQ(kind % 3 != 1, button->IsCheck()) << "a push button has let go";
    // Before this second click kinds with remainder 0 and 2 are both checked, so only now do they
    // differ.
    Frame(*task, true);
    if (kind % 3 == 0) {
      EXPECT_TRUE(button->IsCheck()) << "stays checked until the program unchecks it";
      EXPECT_FALSE(button->IsOnUncheck());
      button->Uncheck();
      EXPECT_FALSE(button->IsCheck());
    } else if (kind % 3 == 2) {
      EXPECT_FALSE(button->IsCheck()) << "toggles";
      EXPECT_TRUE(button->IsOnUncheck());
    }
  }
}

// Load still succeeds for kind 9, as Make expects, but there is no button. Size and position then
// read as 0 although Make set the position to (20, 10).
TEST_F(GameScriptButtonTest, AKindOutsideTheTableLoadsAnImageOnly) {
  auto task = Make(9);
  EXPECT_EQ(nullptr, task->GetButton());
  EXPECT_EQ(0, task->GetSize().cx);
  EXPECT_EQ(0, task->GetPosition().x);
  StartRecording();
  task->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
  EXPECT_FALSE(task->Load(0, "missing.bmp", false, 1, 1, kCells));
  EXPECT_EQ(nullptr, task->GetButton());
}

TEST_F(GameScriptButtonTest, ScalingDrawsLargerButKeepsTheHitRectangle) {
  auto task = Make(2);
  task->m_Form.scaleX = task->m_Form.scaleY = 2.0f;
  StartRecording();
  task->Draw();
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  float left = 1e9f, right = -1e9f;
  // Vertices are drawn half a pixel up and to the left, so 0.5 is added back to get whole pixel
  // edges.
  for (const auto& vertex : quads[0]) left = std::min(left, vertex.x + 0.5f), right = std::max(right, vertex.x + 0.5f);
  // The button spans 20 to 30 with its middle at 25. Doubled to a width of 20, it reaches from 15
  // to 35.
  EXPECT_FLOAT_EQ(15.0f, left) << "twice as large about its middle";
  EXPECT_FLOAT_EQ(35.0f, right);
  IButton* button = task->GetButton();
  // 17 lies inside the drawn quad but left of the unscaled edge at 20, while 21 lies inside both.
  EXPECT_FALSE(button->IsActiveHit(17, 15));
  EXPECT_TRUE(button->IsActiveHit(21, 15));
}

TEST_F(GameScriptButtonTest, ARestoredButtonKeepsItsPlaceAndState) {
  auto task = Make(2);
  Frame(*task, true);
  ASSERT_TRUE(task->GetButton()->IsCheck());
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  // The device must be working again before the task restores its image. Load is not called again,
  // so place and checked state have to survive in the task.
  task->Restore();
  StartRecording();
  task->Draw();
  EXPECT_EQ(1u, DrawnQuads().size()) << "drawn again after the reset";
  EXPECT_TRUE(task->GetButton()->IsCheck());
  EXPECT_EQ(20, task->GetPosition().x);
  EXPECT_EQ(10, task->GetPosition().y);
  EXPECT_EQ(10, task->GetSize().cx);
}

TEST_F(GameScriptButtonTest, ScriptsDriveButtonsById) {
  // The quotes cut off in SetUp are put back to make a script string. The trailing numbers are the
  // same cell pairs as kCells.
  ASSERT_TRUE(Run("LoadButtonSprite(4, 0, \"" + m_File + "\", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);"
                  "SetButtonSpritePos(4, 20, 10);"));
  // Packs both coordinates into one value: 20 * 100 + 10 = 2010.
  EXPECT_EQ("i:2010", Eval("GetButtonSpritePosX(4) * 100 + GetButtonSpritePosY(4)"));
  EXPECT_EQ("i:10", Eval("GetButtonSpriteWidth(4)"));
  EXPECT_EQ("b:true", Eval("IsIntersectButtonSprite(4, 25, 15)"));
  EXPECT_EQ("b:false", Eval("IsIntersectButtonSprite(4, 35, 15)"));
  m_Mouse.pos = POINT{25, 15};
  GameScriptFixture::Frame();
  EXPECT_EQ("b:true", Eval("IsIntersectMouseButtonSpriteFirst(4) && IsIntersectMouseButtonSprite(4)"));
  GameScriptFixture::Frame();
  EXPECT_EQ("b:false", Eval("IsIntersectMouseButtonSpriteFirst(4)")) << "entered one frame before";
  // wasDown is still false, so the coming frame sees a fresh press. Frame copies down into wasDown
  // only after the update.
  m_Mouse.down = true;
  GameScriptFixture::Frame();
  EXPECT_EQ("b:true", Eval("IsPushButtonSprite(4) && IsPushDownButtonSprite(4)"));
  // The release shows in the next query without another frame.
  ASSERT_TRUE(Run("PushUpButtonSprite(4);"));
  EXPECT_EQ("b:false", Eval("IsPushButtonSprite(4)"));
  ASSERT_TRUE(Run("DisableButtonSprite(4);"));
  EXPECT_EQ("b:true", Eval("IsDisableButtonSprite(4)"));
  // A sprite without a button answers false and ignores the actions.
  ASSERT_TRUE(Run("LoadButtonSprite(5, 7, \"" + m_File + "\", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);"
                  "PushDownButtonSprite(5); SetButtonSpritePos(5, 3, 3);"));
  // True even without a button, so this answer does not tell whether the sprite has one.
  EXPECT_EQ("b:true", Eval("IsEnableButtonSprite(5)"));
  EXPECT_EQ("b:false", Eval("IsPushButtonSprite(5) || GetButtonSpriteEnableIntersect(5)"));
  EXPECT_EQ("i:0", Eval("GetButtonSpritePosX(5)"));
}

// Supplies two pictures of different size in slots 0 and 3 and leaves the other slots unloadable,
// so a particle's image can be told from its size.
class GameScriptParticleTest : public GameScriptFixture {
 protected:
  static constexpr int kArea = 200;

  void SetUp() override {
    GameScriptFixture::SetUp();
    const std::string a = Picture("p0.bmp", 4, 2), b = Picture("p1.bmp", 6, 3);
    m_Files[0] = a.substr(1, a.size() - 2);
    m_Files[3] = b.substr(1, b.size() - 2);
    m_Files[1] = m_Files[2] = m_Files[4] = "missing.bmp";
  }
  std::unique_ptr<CGameScript_ParticleSpriteTask> Make(int direction, int speed, int rate) {
    auto task = std::make_unique<CGameScript_ParticleSpriteTask>(m_Pool.get(), kArea, kArea);
    EXPECT_TRUE(task->Load(m_Files, direction, speed, rate));
    return task;
  }
  // Steps until a particle is made; that particle as it was placed (before its first move).
  static SCRIPT_PARTICLE NextBorn(CGameScript_ParticleSpriteTask& task) {
    // A new particle is expected at the back of the list, and only a step that makes the list
    // longer counts. The limit turns an emitter that makes nothing into a failure instead of an
    // endless loop.
    for (int step = 0; step < 20000; ++step) {
      const size_t before = task.GetParticles().size();
      task.Step();
      if (task.GetParticles().size() > before) {
        SCRIPT_PARTICLE born = task.GetParticles().back();
        // Step has already moved the new particle once, so one velocity is taken off to recover
        // its starting place.
        born.x -= born.vx, born.y -= born.vy;
        return born;
      }
    }
    ADD_FAILURE() << "no particle was made";
    return SCRIPT_PARTICLE{};
  }
  int Width(const SCRIPT_PARTICLE& p) { return p.image == 0 ? 4 : 6; }
  int Height(const SCRIPT_PARTICLE& p) { return p.image == 0 ? 2 : 3; }

  std::string m_Files[CGameScript_ParticleSpriteTask::kImageCount];
};

// Speed factor by image index. At speed 4, image 0 falls at about 4.8 a frame and image 3 at about
// 3.6.
constexpr float kFactor[5] = {1.2f, 1.1f, 1.0f, 0.9f, 0.8f};

TEST_F(GameScriptParticleTest, FallingParticlesEnterAboveAndFallAboutTheSpeedAFrame) {
  // A high rate, so that the warm-up surely left particles in flight.
  auto task = Make(270, 4, 1000);
  ASSERT_FALSE(task->GetParticles().empty()) << "the warm-up filled the screen";
  bool image0 = false, image3 = false;
  for (int i = 0; i < 10; ++i) {
    const SCRIPT_PARTICLE born = NextBorn(*task);
    EXPECT_TRUE(born.image == 0 || born.image == 3) << "only the images that loaded";
    EXPECT_FLOAT_EQ(float(-Height(born)), born.y);
    // With an area of 200 the entry range is -100 up to but not including 300, wider than the area
    // on both sides.
    EXPECT_GE(born.x, -kArea / 2);
    EXPECT_LT(born.x, 3 * kArea / 2);
    const float speed = born.vy / kFactor[born.image];
    EXPECT_GE(speed, 3.8f);
    EXPECT_LE(speed, 4.3f);
    EXPECT_LT(std::abs(born.vx), 0.1f);
    (born.image == 0 ? image0 : image3) = true;
  }
  // Every pair can be compared because the speed ranges do not meet: image 0 falls at 3.8 * 1.2 =
  // 4.56 or more, image 3 at 4.3 * 0.9 = 3.87 or less.
  for (const SCRIPT_PARTICLE& p : task->GetParticles())
    for (const SCRIPT_PARTICLE& q : task->GetParticles())
      if (p.image == 0 && q.image == 3) {
        EXPECT_GT(p.vy, q.vy) << "image 0 falls fastest";
      }
  EXPECT_TRUE(image0 || image3);
}

TEST_F(GameScriptParticleTest, TheDirectionPicksTheEdgeOfEntry) {
  struct Case {
    int direction;
    const char* edge;
  };
  // A particle sits on the edge it enters by; its other coordinate is random and may fall on a
  // corner, so the expected edge is checked, not guessed from the position.
  const auto onEdge = [this](const std::string& edge, const SCRIPT_PARTICLE& born) {
    if (edge == "left") return born.x == -Width(born);
    if (edge == "right") return born.x == kArea;
    if (edge == "bottom") return born.y == kArea;
    return born.y == -Height(born);
  };
  // The cases pin the borders: 45 still enters left and 46 already at the bottom, 135 is still
  // bottom and 225 still right. 360 counts as left like 0, but 361 is not wrapped to 1 and falls
  // through to the top.
  for (const Case& c : {Case{45, "left"}, Case{46, "bottom"}, Case{180, "right"}, Case{360, "left"},
                        Case{361, "top"}, Case{0, "left"}, Case{135, "bottom"}, Case{225, "right"}}) {
    SCOPED_TRACE(c.direction);
    // Standing particles stay where they were placed (moving ones may leave in their first step).
    auto task = Make(c.direction, 0, 50);
    for (int i = 0; i < 3; ++i) {
      const SCRIPT_PARTICLE born = NextBorn(*task);
      EXPECT_TRUE(onEdge(c.edge, born)) << "placed at " << born.x << ", " << born.y;
    }
  }
}

TEST_F(GameScriptParticleTest, RateZeroLeavesNothing) {
  auto task = Make(270, 4, 0);
  EXPECT_TRUE(task->GetParticles().empty());
  for (int i = 0; i < 100; ++i) task->Step();
  EXPECT_TRUE(task->GetParticles().empty());
}

TEST_F(GameScriptParticleTest, StandingParticlesPastTheEdgeGoAtOnce) {
  auto task = Make(270, 0, 5);
  // A copy, so the comparison after Step is against the old positions.
  const auto before = task->GetParticles();
  EXPECT_LE(before.size(), 100u);
  for (const SCRIPT_PARTICLE& p : before) EXPECT_LE(p.x, kArea);
  task->Step();
  // Comparing by index also requires that survivors keep their order and that new particles come
  // after them.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].x, task->GetParticles()[i].x);
    EXPECT_EQ(before[i].y, task->GetParticles()[i].y);
  }
}

TEST_F(GameScriptParticleTest, WithoutAnyImageNoParticleIsMade) {
  for (std::string& file : m_Files) file = "missing.bmp";
  auto task = Make(270, 4, 1000);
  for (int i = 0; i < 100; ++i) task->Step();
  EXPECT_TRUE(task->GetParticles().empty());
  StartRecording();
  task->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(GameScriptParticleTest, EachParticleIsOneAdditiveQuadAtTheBrightness) {
  // A high rate, so that the warm-up surely left particles in flight.
  auto task = Make(270, 4, 1000);
  ASSERT_FALSE(task->GetParticles().empty());
  task->m_Bright = 0;
  StartRecording();
  task->Draw();
  const auto calls = Recorded();
  size_t quads = 0;
  bool additive = false;
  for (const auto& call : calls) {
    if (call.name == "DrawPrimitiveUP") ++quads;
    // Destination blend ONE keeps the full colour already on the target and adds the particle to
    // it.
    if (call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == D3DRS_DESTBLEND &&
        call.args[1] == D3DBLEND_ONE)
      additive = true;
  }
  EXPECT_EQ(task->GetParticles().size(), quads) << "invisible, still drawn";
  EXPECT_TRUE(additive);
}

TEST_F(GameScriptParticleTest, ScriptsMakeEmittersOverTheScreen) {
  ASSERT_EQ("b:true", Eval("LoadParticleSprite(7, \"" + m_Files[0] + "\", \"\", \"\", \"\", \"\", 270, 4, 3000)"));
  EXPECT_EQ("b:true", Eval("IsEnableParticleSprite(7)"));
  ASSERT_TRUE(Run("SetParticleSpriteBright(7, 300);"));
  StartRecording();
  m_Script->Draw();
  const auto quads = DrawnQuads();
  ASSERT_FALSE(quads.empty());
  // The top byte of diffuse is alpha. The requested 300 is limited to 255; cut to one byte it
  // would have been 44.
  EXPECT_EQ(255u, quads[0][0].diffuse >> 24);
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
