/*
 * Loads sprite tasks from generated pictures, draws them into a recording and compares the quads:
 * corners, alpha byte, texture coordinates and the filter set around the draw. No script runs
 * here; the tests set the form and cell fields on the task objects directly. DrawOf starts a
 * recording for each draw, and Corners sorts the vertices so that their order in the quad does not
 * matter.
 */
#include "sdk/gameframewithscript/tests/GameScriptFixture.h"

#include "sdk/base/math/Matrix2D.h"

#include <algorithm>
#include <cmath>

namespace GameFrameWithScriptTesting {
namespace {

using VostGameSDK4th::Base::Math::Translation;

struct Point {
  float x, y;
  bool operator<(const Point& other) const { return x != other.x ? x < other.x : y < other.y; }
  // Exact equality is enough because Corners rounds to thousandths and the expected corners are
  // whole numbers.
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
  friend std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }
};

// The four corners of the one quad drawn, in pixel coordinates, sorted.
std::vector<Point> Corners(const std::vector<G3D::DRAW_VERTEX>& quad) {
  std::vector<Point> corners;
  // Adding 0.5 undoes the half-pixel shift of the vertices, so 19.5 counts as pixel 20; the
  // rounding removes the small float error that a rotation leaves.
  for (const auto& vertex : quad) corners.push_back(Point{std::round((vertex.x + 0.5f) * 1000) / 1000,
                                                          std::round((vertex.y + 0.5f) * 1000) / 1000});
  std::sort(corners.begin(), corners.end());
  return corners;
}

std::vector<Point> Sorted(std::vector<Point> points) {
  std::sort(points.begin(), points.end());
  return points;
}

class GameScriptSpriteTaskTest : public GameScriptFixture {
 protected:
  // Picture returns a quoted script literal, while Load takes the bare path, so the first and last
  // characters are dropped.
  std::string File(const std::string& literal) { return literal.substr(1, literal.size() - 2); }
  std::vector<std::vector<G3D::DRAW_VERTEX>> DrawOf(VostGameSDK4th::GameBase::ITask& task) {
    StartRecording();
    task.Draw();
    return DrawnQuads();
  }
};

TEST_F(GameScriptSpriteTaskTest, RotationAndScaleTurnAboutTheirCentres) {
  CGameScript_SpriteTask sprite(m_Pool.get());
  ASSERT_TRUE(sprite.Load(File(Picture("a.bmp", 8, 4)), false));
  sprite.SetPosition(20, 10);
  auto quads = DrawOf(sprite);
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(Sorted({{20, 10}, {28, 10}, {20, 14}, {28, 14}}), Corners(quads[0]));

  // A quarter turn about the middle (24, 12): x' = -y, y' = x around it.
  sprite.m_Form.rotateZ = 256;
  quads = DrawOf(sprite);
  ASSERT_EQ(1u, quads.size());
  // Corner (20, 10) lies at (-4, -2) from the middle, turns to (2, -4) and lands at (26, 8).
  EXPECT_EQ(Sorted({{26, 8}, {26, 16}, {22, 8}, {22, 16}}), Corners(quads[0]));

  // Twice the size about the middle keeps the middle.
  sprite.m_Form.rotateZ = 0;
  sprite.m_Form.scaleX = sprite.m_Form.scaleY = 2.0f;
  quads = DrawOf(sprite);
  ASSERT_EQ(1u, quads.size());
  // The same corner offset (-4, -2) doubles to (-8, -4), which lands at (16, 8).
  EXPECT_EQ(Sorted({{16, 8}, {32, 8}, {16, 16}, {32, 16}}), Corners(quads[0]));
}

TEST_F(GameScriptSpriteTaskTest, BrightnessIsTheAlphaAndZeroSkipsOnlyDividedSprites) {
  const std::string file = File(Picture("a.bmp", 30, 20));
  CGameScript_SpriteTask sprite(m_Pool.get());
  CGameScript_DivideSpriteTask divided(m_Pool.get());
  ASSERT_TRUE(sprite.Load(file, false));
  ASSERT_TRUE(divided.Load(file, false, 3, 2));
  sprite.m_Form.bright = divided.m_Form.bright = 100;
  // The alpha is the top byte of the diffuse colour, hence the shift by 24.
  EXPECT_EQ(100u, DrawOf(sprite)[0][0].diffuse >> 24);
  EXPECT_EQ(100u, DrawOf(divided)[0][0].diffuse >> 24);
  sprite.m_Form.bright = divided.m_Form.bright = 0;
  EXPECT_EQ(1u, DrawOf(sprite).size()) << "drawn, fully transparent";
  EXPECT_TRUE(DrawOf(divided).empty());
}

TEST_F(GameScriptSpriteTaskTest, ACellBeyondTheGridDrawsTheLast) {
  CGameScript_DivideSpriteTask divided(m_Pool.get());
  ASSERT_TRUE(divided.Load(File(Picture("cells.bmp", 30, 20)), false, 3, 2));
  // GetSize reports one cell, not the whole picture: 30 / 3 columns is 10.
  EXPECT_EQ(10, divided.GetSize().cx);
  // Cells count from 0, so (2, 1) is the last of the 3 x 2 grid, and (5, 9) has to be held to it
  // in both directions.
  divided.m_CellColumn = 2, divided.m_CellRow = 1;
  const auto last = DrawOf(divided);
  divided.m_CellColumn = 5, divided.m_CellRow = 9;
  const auto beyond = DrawOf(divided);
  ASSERT_EQ(1u, last.size());
  ASSERT_EQ(1u, beyond.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(last[0][i].u, beyond[0][i].u);
    EXPECT_FLOAT_EQ(last[0][i].v, beyond[0][i].v);
  }
  divided.m_CellColumn = 0, divided.m_CellRow = 0;
  // Without this check the comparison above would also pass if the cell fields were ignored.
  EXPECT_NE(last[0][0].u, DrawOf(divided)[0][0].u);
}

TEST_F(GameScriptSpriteTaskTest, TwoSpritesOfOneFileShareItsTexture) {
  const std::string file = File(Picture("a.bmp", 8, 4));
  auto first = std::make_unique<CGameScript_SpriteTask>(m_Pool.get());
  CGameScript_SpriteTask second(m_Pool.get());
  ASSERT_TRUE(first->Load(file, true));
  ASSERT_TRUE(second.Load(file, true));
  // With the file gone nothing can be read from disk again, so the later draw and lookup depend on
  // the texture loaded before.
  std::filesystem::remove(file);
  first.reset();
  EXPECT_EQ(1u, DrawOf(second).size());
  ITexture* shared = m_Pool->GetTexture(file, true);
  EXPECT_NE(nullptr, shared) << "the pool still holds the image for the second sprite";
  m_Pool->ReleaseTexture(shared);
}

TEST_F(GameScriptSpriteTaskTest, AFailedLoadLeavesTheSpriteEmpty) {
  CGameScript_SpriteTask sprite(m_Pool.get());
  ASSERT_TRUE(sprite.Load(File(Picture("a.bmp", 8, 4)), false));
  // The sprite drops its old picture when a reload fails. A failed load through a script id
  // differs: there the old object stays.
  EXPECT_FALSE(sprite.Load("missing.bmp", false));
  EXPECT_EQ(0, sprite.GetSize().cx);
  EXPECT_TRUE(DrawOf(sprite).empty());
}

TEST_F(GameScriptSpriteTaskTest, DrawingWithAParentMultipliesMatrixAndAlpha) {
  CGameScript_DivideSpriteTask divided(m_Pool.get());
  ASSERT_TRUE(divided.Load(File(Picture("cells.bmp", 30, 20)), false, 3, 2));
  divided.SetPosition(5, 6);
  divided.m_Form.bright = 200;
  StartRecording();
  divided.DrawWithParent(128, Translation(100, 50));
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  // Position (5, 6) moved by the parent's (100, 50) puts the corner at (105, 56); the quad is one
  // 10 x 10 cell.
  EXPECT_EQ(Sorted({{105, 56}, {115, 56}, {105, 66}, {115, 66}}), Corners(quads[0]));
  // Integer arithmetic: 25600 / 255 is cut to 100.
  EXPECT_EQ(DWORD(200 * 128 / 255), quads[0][0].diffuse >> 24);
}

TEST_F(GameScriptSpriteTaskTest, LinearFilteringLastsForTheDrawOnly) {
  CGameScript_SpriteTask sprite(m_Pool.get());
  ASSERT_TRUE(sprite.Load(File(Picture("a.bmp", 8, 4)), false));
  // A known point filter beforehand lets the last check tell a restored state from one left
  // linear.
  SetFilter(D3DTEXF_POINT);
  StartRecording();
  sprite.Draw();
  bool linearSet = false;
  // The state after the draw no longer shows the linear filter, so it is looked for among the
  // recorded calls.
  for (const auto& call : Recorded())
    if (call.name == "SetTextureStageState" && call.args.size() == 3 && call.args[1] == D3DTSS_MINFILTER &&
        call.args[2] == D3DTEXF_LINEAR)
      linearSet = true;
  EXPECT_TRUE(linearSet);
  EXPECT_EQ(DWORD(D3DTEXF_POINT), MinFilter());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
