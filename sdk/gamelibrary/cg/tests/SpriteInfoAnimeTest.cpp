/*
 * Checks the text-driven animation of a picture layer: lines such as "pos_x 640 0 30" become
 * tracks that set one attribute over a range of frames. A small recording layer supplies the
 * attributes the animation reads and writes, so results are seen without drawing. The usual order
 * is to set the text, start it one-shot or looping, and call Update once a frame; ending a
 * one-shot early jumps to its last values. A second form of the text call returns the final values
 * to the caller without touching the layer. The last test compares stepping with ending on random
 * texts.
 */
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace VostGameSDK4th::GameLibrary;

// A kind that stores every attribute, answers a 200 x 100 image and steps the animation in its
// update.
class RecordingLayer : public ITalkCgImageTaskBase {
 public:
  explicit RecordingLayer(CConfigData* config) { m_Config = config; }
  // The base class advances the animation only when this is called, so one Update is one frame.
  void Update() override { _UpdateSpriteInfoAnime(); }
  void Draw() override {}
  int GetType() override { return 0; }
  void SetPosition(int x, int y) override { pos = {x, y}; }
  void GetPosition(int* x, int* y) override {
    *x = pos[0];
    *y = pos[1];
  }
  void SetPositionZ(int value) override { z = value; }
  int GetPositionZ() override { return z; }
  void SetScale(float x, float y, int cx, int cy) override {
    sx = x;
    sy = y;
    scaleCenter = {cx, cy};
  }
  void GetScale(float* x, float* y, int* center) override {
    *x = sx;
    *y = sy;
    center[0] = scaleCenter[0];
    center[1] = scaleCenter[1];
  }
  void SetRotate(int a, int cx, int cy) override {
    angle = a;
    rotateCenter = {cx, cy};
  }
  void GetRotate(int* a, int* center) override {
    *a = angle;
    center[0] = rotateCenter[0];
    center[1] = rotateCenter[1];
  }
  void SetBright(int value) override { bright = value; }
  int GetBright() override { return bright; }
  void SetBlur(int value) override { blur = value; }
  int GetBlur() override { return blur; }
  // Fixed so that "center" has known values: 100 and 50 at full size.
  void GetImageSize(int* w, int* h) override {
    *w = 200;
    *h = 100;
  }
  // Reads the base class's track list, which lets a test count the lines that were accepted.
  size_t TrackCount() const { return m_SpriteInfoTrackList.size(); }
  // Floats are compared exactly: ending early must leave the very values that stepping leaves, not
  // just close ones.
  bool SameState(const RecordingLayer& other) const {
    return pos == other.pos && z == other.z && sx == other.sx && sy == other.sy &&
           scaleCenter == other.scaleCenter && angle == other.angle && rotateCenter == other.rotateCenter &&
           bright == other.bright && blur == other.blur;
  }

  std::vector<int> pos{0, 0};
  int z = 0;
  float sx = 1.0f, sy = 1.0f;
  std::vector<int> scaleCenter{0, 0};
  int angle = 0;
  std::vector<int> rotateCenter{0, 0};
  // A bright of 255 is the value tracks start from when a text has no earlier bright line.
  int bright = 255, blur = 0;
};

class SpriteInfoAnimeTest : public ::testing::Test {
 protected:
  // Index 0 is the full-size screen. The expected values below use factors of 0.8 at index 1 and
  // 0.625 at index 2.
  void SetUp() override { UseScreen(0, 1280); }
  void UseScreen(int index, int width) {
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = index;
    m_Config.m_ScreenWidth = width;
  }
  CConfigData m_Config;
};

// What one attribute reads after an update (update n applies animation frame n - 1).
struct FrameValue {
  int updates;
  int value;
};

struct TextCase {
  const char* name;
  // A line is a key, the target value, a centre for scale and rotate, the start frame, the number
  // of frames and an optional easing. The target is reached at start plus length.
  const char* text;
  int screenIndex, screenWidth;
  int RecordingLayer::*field;  // null: the x position
  // Update counts must rise, because the test only steps forward from one entry to the next.
  std::vector<FrameValue> values;
};

int Read(RecordingLayer& layer, const TextCase& c) { return c.field ? layer.*c.field : layer.pos[0]; }

TEST_F(SpriteInfoAnimeTest, TextsGiveTheirValuesFrameByFrame) {
  // A track starts from the value the lines before it end on, and division cuts towards zero:
  // bright from 255 to 100 in 2 frames reads 255 - 77 = 178 half way. Quadratic gives 128 x 0.25 =
  // 32 at the middle. Bezier follows 3t² - 2t³, so frame 2 of 10 gives 10.4, read as 10. In the
  // last case the second track covers frames 5 and 6 with 100 and 50, then the first one shows
  // again with 70 at frame 7.
  const TextCase cases[] = {
      {"there and back", "pos_x 640 0 30\npos_x 0 30 30", 0, 1280, nullptr,
       {{1, 0}, {16, 320}, {31, 640}, {46, 320}, {61, 0}}},
      {"relative at index 1", "relative_pos_x 100 0 10", 1, 1024, nullptr, {{1, 0}, {11, 80}}},
      {"rotate quadratic, slowly first", "rotate 128 center center 0 60 quadratic", 0, 1280, &RecordingLayer::angle,
       {{1, 0}, {31, 32}, {61, 128}}},
      {"frames 0 acts as 1", "pos_x 50 5 0", 0, 1280, nullptr, {{6, 0}, {7, 50}}},
      {"negative number", "pos_x -128 0 1", 0, 1280, nullptr, {{2, -128}}},
      {"unreadable number reads 0", "pos_x 30 0 1\npos_x x5 1 1", 0, 1280, nullptr, {{2, 30}, {3, 0}}},
      {"bezier eases both ends", "pos_x 100 0 10 bezier", 0, 1280, nullptr, {{3, 10}, {6, 50}, {9, 89}, {11, 100}}},
      {"bright and relative bright", "bright 100 0 2\nrelative_bright -50 2 2", 0, 1280, &RecordingLayer::bright,
       {{2, 178}, {3, 100}, {5, 50}}},
      {"blur", "blur 200 0 4", 0, 1280, &RecordingLayer::blur, {{3, 100}, {5, 200}}},
      {"pos_z", "pos_z 40 0 4", 0, 1280, &RecordingLayer::z, {{3, 20}, {5, 40}}},
      {"relative_pos_z by the screen factor", "relative_pos_z 100 0 1", 2, 800, &RecordingLayer::z, {{2, 62}}},
      {"values far apart interpolate", "pos_x -2000000000 0 1\npos_x 2000000000 1 4", 0, 1280, nullptr, {{4, 0}}},
      {"later track wins on shared frames", "pos_x 100 0 10\npos_x 50 5 1", 0, 1280, nullptr,
       {{6, 100}, {7, 50}, {8, 70}}},
  };
  for (const TextCase& c : cases) {
    UseScreen(c.screenIndex, c.screenWidth);
    // A fresh layer for each case, so its tracks start from the default values.
    RecordingLayer layer(&m_Config);
    layer.SetSpriteInfoAnime3DText(c.text);
    layer.StartSpriteInfoAnime(false);
    int updates = 0;
    for (const FrameValue& expected : c.values) {
      while (updates < expected.updates) {
        layer.Update();
        ++updates;
      }
      EXPECT_EQ(expected.value, Read(layer, c)) << c.name << " after update " << updates;
    }
  }
}

TEST_F(SpriteInfoAnimeTest, EndValuesAreTheRunningValuesAfterTheLastLine) {
  RecordingLayer layer(&m_Config);
  // Starting away from zero shows that relative lines add to the layer's own values: y ends at 20
  // + 5 = 25.
  layer.pos = {10, 20};
  // Left unset, so the call has to fill in all of them, including bright, which no line of the
  // text mentions.
  int pos[2], z, bright, blur, angle, scaleCenter[2], rotateCenter[2];
  float sx, sy;
  layer.SetSpriteInfoAnime3D(
      "pos_x 640 0 30\npos_x 0 30 30\nrelative_pos_y 5 0 1\nscale 1.5 center 7 0 10\nscale_y 2 center 0 1\n"
      "rotate 128 center center 0 60 quadratic\nrelative_rotate 10 center center 0 1\nrelative_blur 9 0 1\n"
      "relative_pos_z 3 0 1",
      pos, &z, &bright, &blur, &sx, &sy, scaleCenter, &angle, rotateCenter);
  EXPECT_EQ(0, pos[0]);
  EXPECT_EQ(25, pos[1]);
  EXPECT_EQ(3, z);
  EXPECT_EQ(255, bright);
  EXPECT_EQ(9, blur);
  // scale sets both axes to 1.5 and scale_y then replaces only the second one. The centre goes the
  // same way: 100 and 7, then 50 in place of the 7.
  EXPECT_FLOAT_EQ(1.5f, sx);
  EXPECT_FLOAT_EQ(2.0f, sy);
  EXPECT_EQ(100, scaleCenter[0]);
  EXPECT_EQ(50, scaleCenter[1]);  // "center" of scale_y: trunc(100 x 1.0) / 2
  // The relative turn adds to the end of the line before it: 128 + 10.
  EXPECT_EQ(138, angle);
  EXPECT_EQ(100, rotateCenter[0]);
  EXPECT_EQ(50, rotateCenter[1]);
  // Parsing changed nothing.
  EXPECT_EQ(10, layer.pos[0]);
  EXPECT_FALSE(layer.IsSpriteInfoAnime());
}

TEST_F(SpriteInfoAnimeTest, ScaleRunsInStepsOf1Over65535) {
  RecordingLayer layer(&m_Config);
  layer.SetSpriteInfoAnimeText("scale 2 center center 0 65535");
  layer.StartSpriteInfoAnime(false);
  layer.Update();
  layer.Update();
  // The first update applies frame 0, a scale of 1; the second adds one step of 1/65535.
  EXPECT_FLOAT_EQ(float(65536) / 65535.0f, layer.sx);
  EXPECT_EQ((std::vector<int>{100, 50}), layer.scaleCenter);
  // Goes straight to the end, far sooner than stepping through the remaining 65000 or so frames.
  layer.EndSpriteInfoAnime();
  EXPECT_FLOAT_EQ(2.0f, layer.sx);
  EXPECT_FLOAT_EQ(2.0f, layer.sy);
}

TEST_F(SpriteInfoAnimeTest, ScreenScaledCentreAtIndex2) {
  UseScreen(2, 800);
  RecordingLayer layer(&m_Config);
  int pos[2], bright, blur, angle, scaleCenter[2], rotateCenter[2];
  float sx = 0, sy = 0;
  // The form without a z output, which is the 2-D parser.
  layer.SetSpriteInfoAnime("scale_x 2 center 0 1\nrelative_rotate 1 center center 0 1", pos, &bright, &blur, &sx,
                           &sy, scaleCenter, &angle, rotateCenter);
  EXPECT_EQ(62, scaleCenter[0]);  // trunc(200 x 0.625) / 2
  EXPECT_EQ(62, rotateCenter[0]);
  // 100 x 0.625 is 62.5, cut to 62, and half of that is 31.
  EXPECT_EQ(31, rotateCenter[1]);
}

TEST_F(SpriteInfoAnimeTest, UnknownKeysCommentsAndHashLinesMakeNoTrack) {
  RecordingLayer layer(&m_Config);
  // Only "pos_x 7" makes a track, and its trailing comment does no harm. An unknown key, a # line,
  // a comment line, an empty line and a key in capitals are passed over.
  layer.SetSpriteInfoAnimeText("foo 1 0 1\n#pos_x 5 0 1\n// pos_x 6 0 1\n\npos_x 7 0 1 // seven\nPOS_X 8 0 1\npos_z 9");
  EXPECT_EQ(1u, layer.TrackCount());  // pos_z belongs to the 3-D parser only
}

TEST_F(SpriteInfoAnimeTest, EmptyTextStopsAtOnceOrLoopsWithoutEnd) {
  RecordingLayer layer(&m_Config);
  layer.SetSpriteInfoAnimeText("");
  layer.StartSpriteInfoAnime(false);
  EXPECT_TRUE(layer.IsSpriteInfoAnime());
  // With no tracks the length is 0. Starting still marks the animation as running, and it is the
  // first update that finds the end.
  layer.Update();
  EXPECT_FALSE(layer.IsSpriteInfoAnime());
  layer.StartSpriteInfoAnime(true);
  for (int i = 0; i < 5; ++i) layer.Update();
  EXPECT_TRUE(layer.IsSpriteInfoAnime());
  // The loop goes back to frame 0 each time, so the counter does not grow.
  EXPECT_EQ(0, layer.GetSpriteInfoAnimeFrame());
}

TEST_F(SpriteInfoAnimeTest, LoopAppliesFrame0OnTheUpdateAfterItsLastFrame) {
  RecordingLayer layer(&m_Config);
  layer.SetSpriteInfoAnimeText("pos_x 600 0 60\nbright 0 0 60");
  layer.StartSpriteInfoAnime(true);
  // 61 updates apply frames 0 to 60, so the target is reached before the loop turns round.
  for (int i = 0; i < 61; ++i) layer.Update();
  EXPECT_EQ(600, layer.pos[0]);
  layer.Update();
  EXPECT_EQ(0, layer.pos[0]);
  // Frame 0 gives back the start values each track holds, 0 and 255, and not the values the last
  // pass ended on.
  EXPECT_EQ(255, layer.bright);
  // The counter names the next frame to apply, so it reads 1 just after frame 0.
  EXPECT_EQ(1, layer.GetSpriteInfoAnimeFrame());
  layer.EndSpriteInfoAnime();  // a loop stops where it is
  EXPECT_EQ(0, layer.pos[0]);
}

TEST_F(SpriteInfoAnimeTest, EndingAOneShotLeavesItsLastValues) {
  RecordingLayer layer(&m_Config);
  layer.SetSpriteInfoAnimeText("pos_x 640 0 60\nbright 10 0 60");
  layer.StartSpriteInfoAnime(false);
  // Stops at frame 10 of 60, with x near 106, so the 640 below can only come from the jump to the
  // end.
  for (int i = 0; i < 11; ++i) layer.Update();
  layer.EndSpriteInfoAnime();
  EXPECT_EQ(640, layer.pos[0]);
  EXPECT_EQ(10, layer.bright);
  EXPECT_FALSE(layer.IsSpriteInfoAnime());

  // A far start frame is reached without stepping there.
  layer.SetSpriteInfoAnimeText("pos_x 5 2000000000 2000000000");
  // Start plus length is 4000000000, more than a 32-bit int can hold, and ending must still give
  // the target.
  layer.StartSpriteInfoAnime(false);
  layer.EndSpriteInfoAnime();
  EXPECT_EQ(5, layer.pos[0]);
}

TEST_F(SpriteInfoAnimeTest, ANewTextFirstEndsARunningOneShot) {
  RecordingLayer layer(&m_Config);
  layer.SetSpriteInfoAnimeText("pos_x 100 0 10");
  layer.StartSpriteInfoAnime(false);
  layer.Update();
  layer.Update();
  layer.SetSpriteInfoAnimeText("bright 10 0 1");
  // Two updates had brought x only to 10; setting the next text took it to the old target.
  EXPECT_EQ(100, layer.pos[0]);
  // The new text is loaded but not running: it needs its own start call.
  EXPECT_FALSE(layer.IsSpriteInfoAnime());
  EXPECT_EQ(1u, layer.TrackCount());
}

// Random texts: ending after some updates leaves what stepping to the end leaves.
TEST_F(SpriteInfoAnimeTest, EndingEqualsSteppingToTheEndOnRandomTexts) {
  // The last two keys make no track, so some of the random lines have no effect. The index range 0
  // to 19 below must match the number of keys.
  static const char* const kKeys[] = {"pos_x", "pos_y", "pos_z", "rotate", "bright", "scale", "scale_x",
                                      "scale_y", "blur", "relative_pos_x", "relative_pos_y", "relative_pos_z",
                                      "relative_rotate", "relative_bright", "relative_blur", "relative_scale",
                                      "relative_scale_x", "relative_scale_y", "#pos_x", "nothing"};
  static const char* const kEasings[] = {"", "quadratic", "bezier", "linear"};
  // The seed is fixed so that a failing round comes up again; the failure message also prints its
  // text.
  std::mt19937 random(12345);
  auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = number(0, 6);
    for (int i = 0; i < lines; ++i) {
      const std::string key = kKeys[number(0, 19)];
      const bool scale = key.find("scale") != std::string::npos;
      text += key + " " + (scale ? std::to_string(number(0, 30) / 10.0) : std::to_string(number(-300, 300)));
      // rotate and the two-axis scales take a centre for x and y, the one-axis scales take a
      // single number, and the other keys take none. A wrong count would shift the frame numbers
      // that follow.
      if (key.find("rotate") != std::string::npos || key == "scale" || key == "relative_scale")
        text += number(0, 1) ? " center center" : " 12 -7";
      else if (scale)
        text += number(0, 1) ? " center" : " 9";
      // Start frames may be negative and lengths zero or negative, so such lines are covered too.
      text += ' ' + std::to_string(number(-3, 40)) + " " + std::to_string(number(-20, 20)) + " " +
              kEasings[number(0, 3)] + "\n";
    }
    // Only the index changes here, the width stays at 1280; relative positions and centres depend
    // on the factor that goes with it.
    UseScreen(number(0, 2), 1280);
    RecordingLayer stepped(&m_Config), ended(&m_Config);
    stepped.SetSpriteInfoAnime3DText(text);
    ended.SetSpriteInfoAnime3DText(text);
    stepped.StartSpriteInfoAnime(false);
    ended.StartSpriteInfoAnime(false);
    const int before = number(0, 30);
    for (int i = 0; i < before; ++i) {
      stepped.Update();
      ended.Update();
    }
    // No line can end after frame 40 + 20 = 60, so 200 updates are plenty. The limit turns an
    // animation that never stops into a failure and not a hang.
    for (int i = 0; i < 200 && stepped.IsSpriteInfoAnime(); ++i) stepped.Update();
    ASSERT_FALSE(stepped.IsSpriteInfoAnime()) << text;
    // When the updates before this already finished the animation, ending it must change nothing.
    ended.EndSpriteInfoAnime();
    EXPECT_TRUE(stepped.SameState(ended)) << text << "after " << before;
  }
}

}  // namespace
