/*
 * Tests how a string is laid out into glyphs and how those glyphs come and go, without a device.
 * The doubles make a glyph 10 pixels wide per byte and 20 high, so positions can be worked out by
 * hand, and a clock stepped by the test tells on which update a motion started. The first group
 * lays text out and reads lines, positions, outline effects and styles; the second starts the
 * display and steps it. Character styles have to be set before the SetText that is to use them.
 */
#include <gtest/gtest.h>

#include "sdk/gamebase/text/StringTexture.h"
#include "sdk/gamebase/text/tests/GlyphDoubles.h"

#include <string>
#include <vector>

namespace GameBaseTesting {
namespace {

using GameBase::CStringTexture;
using GameBase::STRING_GLYPH;

// Two bytes each, so 20 pixels wide and two of the 40 bytes that fill a line.
const std::string kA = "\x82\xa0";     // あ, double-byte
const std::string kBar = "\x81\x5c";   // ―
const std::string kLine = "\x84\x9f";  // ─

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class StringTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Text.SetTextPool(&m_Pool);
    m_Text.SetMotionTextureFactory(&m_Motions);
  }
  void TearDown() override {
    m_Text.Clear();
    EXPECT_EQ(m_Pool.Held(), 0) << "every glyph gives its texture back";
  }

  std::vector<const STRING_GLYPH*> Glyphs() {
    return std::vector<const STRING_GLYPH*>(m_Text.GetGlyphs().begin(), m_Text.GetGlyphs().end());
  }
  // Line of each glyph.
  std::vector<int> Lines() {
    std::vector<int> lines;
    for (const STRING_GLYPH* glyph : Glyphs()) lines.push_back(glyph->line);
    return lines;
  }
  std::vector<int> Effects() {
    std::vector<int> effects;
    for (const STRING_GLYPH* glyph : Glyphs()) effects.push_back(static_cast<FixedGlyph*>(glyph->texture)->m_GlyphEffect);
    return effects;
  }
  TimedMotion* In(int index) { return static_cast<TimedMotion*>(Glyphs()[index]->inMotion); }
  TimedMotion* Out(int index) { return static_cast<TimedMotion*>(Glyphs()[index]->outMotion); }

  // Declared before the text because members are destroyed in reverse order: the text may still
  // give textures and motions back to both.
  FixedGlyphPool m_Pool;
  TimedMotionFactory m_Motions;
  CStringTexture m_Text;
};

TEST_F(StringTextureTest, LinesBreakByBytesAndLineFeeds) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> lines;
  };
  // `characters` on line 0, then one on line `next`.
  auto lineThen = [](int characters, int next) {
    std::vector<int> lines(size_t(characters) + 1, 0);
    lines.back() = next;
    return lines;
  };
  const std::vector<int> twentyOne = lineThen(20, 1);
  auto fullThen = [&](int next) { return lineThen(40, next); };
  const Case cases[] = {
      {"20 double-byte characters fill a line", Repeat(kA, 21), twentyOne},
      {"40 single-byte characters fill a line", Repeat("a", 41), fullThen(1)},
      {"a line feed breaks", "AB\nCD", {0, 0, 1, 1}},
      {"a carriage return changes nothing", "AB\r\nCD", {0, 0, 1, 1}},
      {"a line feed at an automatic break adds no line", Repeat("a", 40) + "\nb", fullThen(1)},
      {"two line feeds leave an empty line", "A\n\nB", {0, 2}},
      {"lines beyond the maximum are dropped", "1\n2\n3\n4\n5", {0, 1, 2}},
      {"a lone trailing lead byte is dropped", "AB\x82", {0, 0}},
      {"a double-byte character in the last column stays", Repeat("a", 39) + kA + "b", fullThen(1)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(m_Text.SetText(c.text)) << c.name;
    EXPECT_EQ(Lines(), c.lines) << c.name;
    // The stored text is the whole input, including characters that got no glyph, such as the 4
    // and 5 beyond the third line.
    EXPECT_EQ(m_Text.GetText(), c.text) << c.name;
  }
}

TEST_F(StringTextureTest, GlyphsStandOnTheirLinesBottom) {
  m_Text.SetLineInterval(4);
  ASSERT_TRUE(m_Text.SetText("A\nB"));
  const int below = Glyphs()[1]->y;
  EXPECT_EQ(below, 20 + 4);
  ASSERT_TRUE(m_Text.SetText("A\n\nB"));
  EXPECT_EQ(Glyphs()[1]->y, below) << "an empty line takes no height";

  // Origins lift the glyphs' bodies onto one line and narrow their advance.
  m_Pool.m_Origin = POINT{1, 3};
  ASSERT_TRUE(m_Text.SetText("a" + kA));
  // Sizes become 12 by 26 and 22 by 26. The second glyph starts at 12 less its origin of 1, so 11;
  // the first rises to -3, which puts its body, 3 lower, at 0.
  EXPECT_EQ(Glyphs()[1]->x, 12 - 1);
  EXPECT_EQ(Glyphs()[0]->y, (26 - 3) - 26);
}

TEST_F(StringTextureTest, DashesInARowJoinWithOpenOutlines) {
  struct Case {
    const char* name;
    int type;
    std::string text;
    std::vector<int> effects;
  };
  // For type 2 the effect tells the place in a run: 4 begins it, 7 is in the middle, 3 ends it and
  // 2 stands alone. Both dash characters may share a run. In the automatic break, 38 letters and
  // one 2-byte dash fill the 40 bytes, so the second dash falls on the next line and both keep
  // effect 2.
  const Case cases[] = {
      {"two bars", 2, kBar + kBar, {4, 3}},
      {"three bars", 2, kBar + kBar + kBar, {4, 7, 3}},
      {"box-drawing lines", 2, kLine + kBar, {4, 3}},
      {"a dash alone", 2, "a" + kBar + "a", {2, 2, 2}},
      {"dashes split by a line feed", 2, kBar + "\n" + kBar, {2, 2}},
      {"dashes split by an automatic break", 2, Repeat("a", 38) + kBar + kBar, std::vector<int>(40, 2)},
      {"shadowed dashes", 1, kBar + kBar, {1, 1}},
  };
  for (const Case& c : cases) {
    m_Text.SetFontType(c.type);
    ASSERT_TRUE(m_Text.SetText(c.text)) << c.name;
    EXPECT_EQ(Effects(), c.effects) << c.name;
    for (const STRING_GLYPH* glyph : Glyphs()) EXPECT_EQ(glyph->type, c.type) << c.name;
  }
  m_Text.SetFontType(2);
  ASSERT_TRUE(m_Text.SetText(kBar + kBar));
  EXPECT_EQ(Glyphs()[0]->extraAdvance, 1);
  EXPECT_EQ(Glyphs()[1]->x, 20 + 1) << "the first dash advances one pixel more";
  EXPECT_EQ(Glyphs()[1]->inMotion->GetTexture(), Glyphs()[1]->texture);
}

TEST_F(StringTextureTest, StylesApplyToTheNextLayoutOnly) {
  m_Text.SetCharQuality(0, 2, 0);
  m_Text.SetCharType(0, 2, 1);
  // Both settings for the same character go into one record, each adding its flag.
  ASSERT_EQ(m_Text.GetCharStyles().size(), 1u);
  EXPECT_EQ(m_Text.GetCharStyles().front()->flags, 0x410);
  m_Text.SetCharInWait(0, 1, 5);
  ASSERT_TRUE(m_Text.SetText("ABCD"));
  EXPECT_TRUE(m_Text.GetCharStyles().empty());
  auto glyphs = Glyphs();
  EXPECT_EQ(glyphs[2]->quality, 0);
  EXPECT_EQ(glyphs[2]->type, 1);
  EXPECT_EQ(glyphs[1]->inWait, 5);
  for (int i : {0, 1, 3}) EXPECT_EQ(glyphs[i]->quality, 2) << i;
  ASSERT_TRUE(m_Text.SetText("ABCD"));
  EXPECT_EQ(Glyphs()[2]->quality, 2);
  EXPECT_EQ(Glyphs()[1]->inWait, 1);
}

TEST_F(StringTextureTest, AddTextContinuesAfterTheLastGlyph) {
  ASSERT_TRUE(m_Text.SetText("AB"));
  m_Text.AddText("C");
  EXPECT_EQ(Lines(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Glyphs()[2]->x, 20);
  EXPECT_EQ(m_Text.GetText(), "ABC");

  ASSERT_TRUE(m_Text.SetText("AB\n"));
  m_Text.AddText("C");
  EXPECT_EQ(Lines(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Glyphs()[2]->x, 0);

  m_Text.Clear();
  m_Text.AddText("C");
  EXPECT_EQ(Lines(), (std::vector<int>{0}));

  // Shown glyphs stay shown; only the new ones type in.
  ASSERT_TRUE(m_Text.SetText("AB"));
  m_Text.Show();
  m_Text.AddText(kBar + kBar);
  EXPECT_EQ(Glyphs()[0]->state, GameBase::MOTION_STATE_SHOW);
  EXPECT_EQ(Glyphs()[2]->state, GameBase::MOTION_STATE_HIDE);
  EXPECT_EQ(Effects(), (std::vector<int>{2, 2, 4, 3}));

  // A shown dash joined by added text is drawn again, and stays shown.
  ASSERT_TRUE(m_Text.SetText(kBar));
  m_Text.Show();
  m_Text.AddText(kBar);
  // The lone dash had effect 2; as the first of a pair it needs 4, so its texture is made anew and
  // its motion must be given the new one.
  EXPECT_EQ(Effects(), (std::vector<int>{4, 3}));
  EXPECT_TRUE(In(0)->IsVisible());
  EXPECT_EQ(In(0)->GetTexture(), Glyphs()[0]->texture);
}

TEST_F(StringTextureTest, AddTextAfterALoweredMaximumWritesNoLineBeyondIt) {
  ASSERT_TRUE(m_Text.SetText("A\nB\nC"));
  m_Text.SetMaxLineNum(1);
  m_Text.AddText("D\nE");
  EXPECT_EQ(Lines(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m_Text.GetLineCount(), 3);
}

TEST_F(StringTextureTest, AGlyphTheCacheCannotMakeEmptiesTheText) {
  m_Pool.m_FailOn = "C";
  // A and B are made before C fails, and they are given back too, so no half of the text is left.
  EXPECT_FALSE(m_Text.SetText("ABCD"));
  EXPECT_TRUE(Glyphs().empty());
  EXPECT_EQ(m_Text.GetText(), "");
  EXPECT_EQ(m_Pool.Held(), 0);
  EXPECT_EQ(m_Motions.m_Released, 4) << "the two finished glyphs and the failed one's motions";

  ASSERT_TRUE(m_Text.SetText("AB"));
  m_Text.AddText("C");
  EXPECT_TRUE(Glyphs().empty());

  m_Pool.m_FailOn.clear();
  // Allowing no lines is not a failure: the call answers true with nothing laid out.
  m_Text.SetMaxLineNum(0);
  EXPECT_TRUE(m_Text.SetText("AB"));
  EXPECT_TRUE(Glyphs().empty());
}

// ---- Display ----

class StringDisplayTest : public StringTextureTest {
 protected:
  // Lays out `count` glyphs with the given in waits, each motion lasting `frames` updates.
  void LayOut(const std::vector<int>& waits, int frames = 1) {
    m_Text.SetInMotionFrame(frames);
    // Waits are styles, which only the next layout uses, so they go in before SetText.
    for (size_t i = 0; i < waits.size(); ++i) m_Text.SetCharInWait(0, static_cast<int>(i), waits[i]);
    ASSERT_TRUE(m_Text.SetText(Repeat("a", static_cast<int>(waits.size()))));
  }
  void Step() {
    // The clock moves first, so that a motion started inside Update records the number of that
    // update; StartIn before any step records 0.
    ++m_Motions.m_Clock;
    m_Text.Update();
  }
  std::vector<int> Starts() {
    std::vector<int> starts;
    for (size_t i = 0; i < Glyphs().size(); ++i) starts.push_back(In(static_cast<int>(i))->m_StartedAt);
    return starts;
  }
};

TEST_F(StringDisplayTest, GlyphsStartOneWaitAfterAnother) {
  struct Case {
    const char* name;
    std::vector<int> waits;
    std::vector<int> starts;
  };
  // A wait holds back the glyph after it: with 1, 4, 1 the second starts at 1 and the third at 1 +
  // 4 = 5. A glyph with wait 0 starts at once and is passed over, so with 2, 0, 2 the third starts
  // at 2.
  const Case cases[] = {
      {"waits 1", {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
      {"waits 3", {3, 3, 3}, {0, 3, 6}},
      {"waits 1, 4, 1", {1, 4, 1}, {0, 1, 5}},
      {"waits 0 start together", {0, 0, 0}, {0, 0, 0}},
      {"a wait-0 glyph starts with the sequence", {2, 0, 2}, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    m_Motions.m_Clock = 0;
    LayOut(c.waits);
    m_Text.StartIn();
    EXPECT_TRUE(m_Text.IsIn()) << c.name;
    while (m_Motions.m_Clock < 10) Step();
    EXPECT_EQ(Starts(), c.starts) << c.name;
    EXPECT_FALSE(m_Text.IsMotion()) << c.name;
  }
}

TEST_F(StringDisplayTest, ShownOnTheFirstUpdateAfterTheLastMotionEnds) {
  // The starts fall on 0 to 4. The fifth motion steps on updates 4 and 5 and is then done, but the
  // text itself leaves its in state on update 6.
  LayOut({1, 1, 1, 1, 1}, 2);
  m_Text.StartIn();
  EXPECT_EQ(In(0)->m_StartedAt, 0);
  for (int frame = 1; frame <= 5; ++frame) {
    Step();
    EXPECT_TRUE(m_Text.IsIn()) << frame;
  }
  EXPECT_TRUE(In(4)->IsVisible());
  EXPECT_FALSE(In(4)->IsMotion()) << "the last motion ended on update 5";
  Step();
  EXPECT_FALSE(m_Text.IsMotion());
  EXPECT_TRUE(m_Text.IsVisible());

  // A shown text starts again only in its hidden glyphs: none here.
  m_Text.StartIn();
  EXPECT_TRUE(m_Text.IsIn());
  Step();
  EXPECT_FALSE(m_Text.IsMotion());
  EXPECT_EQ(In(0)->m_Starts, 1);
}

TEST_F(StringDisplayTest, StartInTwiceAndOutDuringIn) {
  LayOut({1, 1, 1});
  m_Text.StartIn();
  m_Text.StartIn();
  EXPECT_EQ(In(0)->m_Starts, 1);
  EXPECT_EQ(In(1)->m_StartedAt, -1);

  m_Text.StartOut();
  EXPECT_TRUE(m_Text.IsOut());
  // Glyphs that had not come in yet leave too, rather than stay waiting.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Glyphs()[i]->state, GameBase::MOTION_STATE_OUT) << i;
    EXPECT_EQ(Out(i)->m_Starts, 1) << "out waits are 0: every glyph leaves at once";
  }
  Step();
  EXPECT_FALSE(m_Text.IsVisible());

  m_Text.StartOut();
  EXPECT_FALSE(m_Text.IsOut()) << "a hidden text does not leave";
}

TEST_F(StringDisplayTest, StartInOnAnEmptyTextShowsOnTheNextUpdate) {
  ASSERT_TRUE(m_Text.SetText(""));
  m_Text.StartIn();
  EXPECT_TRUE(m_Text.IsIn());
  Step();
  EXPECT_TRUE(m_Text.IsVisible());
  EXPECT_FALSE(m_Text.IsMotion());
}

TEST_F(StringDisplayTest, AlphaIsClampedAndReachesEveryMotion) {
  LayOut({1, 1});
  for (auto [given, stored] : {std::pair{300, 255}, std::pair{-5, 0}, std::pair{128, 128}}) {
    m_Text.SetAlpha(given);
    EXPECT_EQ(m_Text.GetAlpha(), stored);
    EXPECT_EQ(In(1)->GetAlpha(), stored);
    EXPECT_EQ(Out(1)->GetAlpha(), stored);
  }
}

TEST_F(StringDisplayTest, QueriesOfCharactersAndLines) {
  m_Text.SetPosition(100, 50);
  ASSERT_TRUE(m_Text.SetText(kA + kA + "b"));
  // Filled with 7 so that the zeros below can only have been written by the failed query.
  int point[2] = {7, 7};
  EXPECT_FALSE(m_Text.GetCharPosition(1, 0, point));
  EXPECT_EQ(point[0], 0);
  EXPECT_EQ(point[1], 0);
  ASSERT_TRUE(m_Text.GetCharPosition(0, 2, point));
  EXPECT_EQ(point[0], 140);
  EXPECT_EQ(point[1], 50);
  // Width is in bytes, 2 + 2 + 1, whereas the count is in characters.
  EXPECT_EQ(m_Text.GetLineWidth(0), 5);
  EXPECT_EQ(m_Text.GetCharCount(0), 3);
  EXPECT_EQ(m_Text.GetLineCount(), 1);
  std::string text;
  ASSERT_TRUE(m_Text.GetCharText(0, 1, text));
  EXPECT_EQ(text, kA);
  EXPECT_FALSE(m_Text.GetCharText(0, 3, text));
  EXPECT_EQ(text, "");
  int size[2];
  m_Text.GetSize(size);
  EXPECT_EQ(size[0], 50);
  EXPECT_EQ(size[1], 20);
  int motion[2];
  // The motion holds the absolute position, 100 + 40, not the offset within the text.
  In(2)->GetPosition(&motion[0], &motion[1]);
  EXPECT_EQ(motion[0], 140);

  ASSERT_TRUE(m_Text.SetText(""));
  m_Text.GetSize(size);
  EXPECT_EQ(size[0], 0) << "nothing covers no area";
}

TEST_F(StringDisplayTest, DrawMarginFollowsTheQuality) {
  m_Text.SetShadowOffset(3, 5);
  struct Case {
    int quality;
    int x, y;
  };
  // Of these three, only quality 4 follows the shadow offset; 2 has no margin, and 6 has 2 on both
  // axes whatever the offset.
  for (const Case& c : {Case{4, 3, 5}, Case{2, 0, 0}, Case{6, 2, 2}}) {
    m_Text.SetFontQuality(c.quality);
    int margin[2];
    m_Text.GetDrawMargin(margin);
    EXPECT_EQ(margin[0], c.x) << c.quality;
    EXPECT_EQ(margin[1], c.y) << c.quality;
  }
}

}  // namespace
}  // namespace GameBaseTesting
