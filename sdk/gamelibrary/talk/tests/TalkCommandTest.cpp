/*
 * Runs talk commands from small scripts against live layer and sound managers and checks what they
 * leave there. Run assembles a source, plays it for one frame and ends it with a long wait; RanOn
 * then tells whether the commands let the script reach that wait or one of them yielded. Layers
 * and sounds stay from one Run to the next unless a test resets the manager, so a test can begin
 * an effect in one script and end it in another. Changes that wait for a transition are brought in
 * by Reveal before they are checked. A few tests call the name and file helpers directly.
 */
#include <array>
#include <cmath>

#include "sdk/base/tests/LogCapture.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/talk/TalkImageCommands.h"
#include "sdk/gamelibrary/talk/TalkTranslator.h"
#include "sdk/gamelibrary/talk/tests/TalkManagerFixture.h"
#include "sdk/graphics2d/surface/BitmapFadeInfo.h"
#include "sdk/multimedia/tests/MovieWriter.h"

namespace VostGameSDK4th::GameLibrary::TalkTesting {
namespace {

// Commands run through a script and the live layer and sound managers.
class TalkCommandTest : public TalkManagerFixture {
 protected:
  // Runs the script from its start, with no wait left, until its first yield.
  void Run(const std::string& source, const std::string& file = "s.bin") {
    // The closing wait is the mark RanOn looks for, and it keeps the script from running past its
    // end in the frame.
    Script(file, source + "\nWait i0=100000\n");
    // The wait of an earlier Run must be cleared first, or RanOn could answer true for a script
    // that never reached its own.
    Manager().SetPlainWait(0);
    ASSERT_TRUE(Manager().PlayScript(file));
    Frame();
  }
  // Whether the script ran on in the same frame up to the closing wait.
  bool RanOn() { return Manager().GetData().m_WaitFrames > 0; }
  bool Has(int id) { return Cg().GetImage(id) != nullptr; }
  // The picture the next transition brings in, at once.
  void Reveal() {
    // A transition of no length, ended at once: pictures waiting to come in appear and deleted
    // ones go, without playing frames.
    Cg().StartTrans(0, 0);
    Cg().EndTrans();
  }
  POINT Position(int id) {
    POINT at{-1, -1};
    Cg().GetPosition(id, reinterpret_cast<int*>(&at.x), reinterpret_cast<int*>(&at.y));
    return at;
  }
  int MotionState(int id) {
    // A layer that is missing or of another type gives a null cast and so -1, which is told apart
    // from a real motion state.
    auto* layer = dynamic_cast<CTalkCgImage*>(Cg().GetImage(id));
    return layer ? layer->GetMotionState() : -1;
  }
  TalkSoundManagerData::SOUND_DATA SoundRecord(int group, int channel) {
    // The channels are read through the save data, so the sound tests check what a saved game
    // would hold.
    TalkSoundManagerData data;
    Manager().GetSoundManager().GetSaveData(data);
    return data.m_Sound[group][channel];
  }
};

// --- the command table ---

TEST_F(TalkCommandTest, EveryCodeOfTheTableHasItsTranslator) {
  // A code has a translator exactly when it has a name. The count catches a command dropped from
  // both at once, which the comparison alone would let pass.
  CTalkTranslatorFactory factory(&Manager());
  int listed = 0;
  for (int code = 0; code < kTalkCommandCodeLimit; ++code) {
    const bool hasName = GetTalkCommandName(code) != nullptr;
    EXPECT_EQ(hasName, factory.Create(code) != nullptr) << code;
    listed += hasName;
  }
  EXPECT_EQ(75, listed);
  EXPECT_NE(factory.Create(0), factory.Create(1));  // two comment translators
  // Codes below and above the table share the translator of code 0, while a gap inside the table,
  // such as 57, gives null.
  EXPECT_EQ(factory.Create(0), factory.Create(-1));  // codes outside the table are comments
  EXPECT_EQ(factory.Create(0), factory.Create(250));
  EXPECT_EQ(nullptr, factory.Create(57));
}

TEST_F(TalkCommandTest, UnknownCodesAreSkippedAndOutsideCodesAreComments) {
  Run("57\n250\n-1\nComment");
  EXPECT_TRUE(RanOn());
  // The first written line is record 2, so record 4 is the line with code -1: it ran as a comment
  // and was marked read like other commands.
  EXPECT_TRUE(Config().GetReadChecker().IsRead("s.bin", 4));
}

TEST_F(TalkCommandTest, CommandsWithoutEffectRunOn) {
  Run("BeginFog\nMultiPlayBGM\nMultiPlaySE\nHideBalloon\nHideAllBalloon");
  EXPECT_TRUE(RanOn());
  Run("ShowBalloon");
  EXPECT_FALSE(RanOn());
}

// --- pictures ---

TEST_F(TalkCommandTest, PicturesBringTheirCompanions) {
  // The doubled backslashes below are unescaped twice, by C++ and by the script assembler, and
  // leave one separator in the name.
  const std::string bg = Picture("bg/room.bmp", 64, 36), chara = Picture("chara/girl_000.bmp", 20, 40);
  struct Case {
    std::string source;
    int id, companion;
  } cases[] = {
      {"LoadBg s0=\"bg\\\\room.bmp\"", 100, 1101},
      {"LoadCg s0=\"bg\\\\room.bmp\"", 99, 1003},
      {"LoadSprite i3=5000 s0=\"chara\\\\girl_000.bmp\"", 5000, 6001},
  };
  // A companion's id is the layer's plus 1001, as 5000 gives 6001, except for the event picture on
  // layer 99, whose companion is 1003.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Run(c.source);
    EXPECT_TRUE(RanOn());
    EXPECT_TRUE(Has(c.id));
    EXPECT_TRUE(Has(c.companion));
  }
  // Positions do not map to layers in rising order: 1 is layer 400 and 2 is layer 300, and
  // likewise 3 is 600 and 4 is 500.
  for (int position = 0; position < 6; ++position) {
    SCOPED_TRACE(position);
    Run("LoadSc i0=" + std::to_string(position) + " s0=\"chara\\\\girl_000.bmp\"");
    const int id = std::array{200, 400, 300, 600, 500, 700}[size_t(position)];
    EXPECT_TRUE(Has(id));
    EXPECT_TRUE(Has(std::array{1201, 1401, 1301, 1601, 1501, 1701}[size_t(position)]));
  }
}

// A picture that cannot be loaded, missing or damaged, is told in one line naming the script and
// the record, whatever the debug window shows; the layers' own traces do not say it again.
TEST_F(TalkCommandTest, APictureThatCannotBeLoadedIsToldOnceWithItsScriptAndRecord) {
  m_Folder.Write("bad.bmp", std::vector<BYTE>(64, 'B'));
  // The other damages a picture meets: cut short, the mark alone, nothing at all.
  const std::vector<BYTE> whole = bmpfixture::MakeBmp(std::vector(size_t(8), std::vector(size_t(8), bmpfixture::Pixel{})), 24);
  // The pixels of an 8 by 8 picture at 24 bits take 192 bytes alone, so the 60 bytes kept cannot
  // hold them.
  m_Folder.Write("cut.bmp", std::vector<BYTE>(whole.begin(), whole.begin() + 60));
  m_Folder.Write("mark.bmp", std::vector<BYTE>{'B', 'M'});
  Put("empty.bmp", "");
  struct Case {
    const char* command;  // names bad.bmp (damaged) or gone.bmp (missing)
    const char* told;
  };
  const Case cases[] = {
      {"LoadBg s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"LoadBg s0=\"gone.bmp\"", "gone.bmp not found"},
      {"LoadCg s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"LoadSc i0=1 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"LoadSprite i3=300 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"LoadSprite i3=300 s0=\"gone.bmp\"", "gone.bmp not found"},
      {"LoadSprite2 i3=300 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"LoadScrollX i0=300 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"UpdateCg i0=2 i1=100 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"UpdateCg i0=2 i1=100 s0=\"gone.bmp\"", "gone.bmp not found"},
      {"BeginNoise2 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"BeginParticle1 i0=300 s0=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"BeginParticle1 i0=300 s2=\"bad.bmp\"", "bad.bmp cannot be loaded"},
      {"BeginParticle1 i0=300 s1=\"gone.bmp\"", "gone.bmp not found"},
      {"BeginParticle1 i0=300 s0=\"cut.bmp\"", "cut.bmp cannot be loaded"},
      {"BeginParticle1 i0=300 s4=\"mark.bmp\"", "mark.bmp cannot be loaded"},
      {"BeginParticle1 i0=300 s3=\"empty.bmp\"", "empty.bmp cannot be loaded"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Run(c.command);
    // The expected text starts with the file name, so the part before its first space is what to
    // look for in the log.
    const std::string file = std::string(c.told).substr(0, std::string(c.told).find(' '));
    std::vector<std::string> told;
    // Lines that name the file are collected along with the layers' own load traces, which might
    // not name it; exactly one line may remain.
    for (const std::string& line : log.lines)
      if (line.find(file) != std::string::npos || line.find("画像ロード") != std::string::npos ||
          line.find("GetTexturePool") != std::string::npos)
        told.push_back(line);
    ASSERT_EQ(1u, told.size()) << c.command << ": " << ::testing::PrintToString(told);
    EXPECT_EQ(0u, told[0].rfind("s.bin: record ", 0)) << told[0];
    EXPECT_NE(std::string::npos, told[0].find(std::string("(") + c.command + "): " + c.told)) << told[0];
  }
}

TEST_F(TalkCommandTest, LoadScCentresTheCharacterAtItsPosition) {
  Picture("chara/wide.bmp", 500, 40);
  Run("LoadSc i0=4 i2=10 i3=100 s0=\"chara\\\\wide.bmp\"");
  // Position 4 is layer 500. Its base of 400, the centring (1280 - 500) / 2 = 390 and the offset
  // of 10 make 800; the companion must stand at the same place.
  EXPECT_EQ(800, Position(500).x);  // 400 + (1280 - 500) / 2 + 10
  EXPECT_EQ(70, Position(500).y);
  EXPECT_EQ(800, Position(1501).x);
  // There are six positions, 0 to 5; a seventh must not stop the script.
  Run("LoadSc i0=6 s0=\"chara\\\\wide.bmp\"");
  EXPECT_TRUE(RanOn());
}

TEST_F(TalkCommandTest, ReservedBackgroundsLoadOnlyInTheirScripts) {
  Picture("bg_000_002.bmp", 64, 36);
  Picture("other.bmp", 64, 36);
  for (const char* script : {"Pp_02_00.txt", "s.bin"}) {
    SCOPED_TRACE(script);
    // Without the reset the layers loaded under the first script would still be there for the
    // second.
    Manager().Reset();
    Run("LoadSprite i3=101 i4=1 s0=\"other.bmp\"\nLoadSprite i3=103 i4=1 s0=\"other.bmp\"\n"
        "LoadBg s0=\"bg_000_002.bmp\"",
        script);
    const bool own = std::string(script) == "Pp_02_00.txt";
    EXPECT_EQ(own, RanOn());  // elsewhere the name is blanked and the load gives 1
    Reveal();
    EXPECT_EQ(own, Has(100));
    // These layers are gone in both scripts, so the load clears them even where the background
    // itself is refused.
    for (int id : {101, 103, 99, 1003}) EXPECT_FALSE(Has(id)) << id;
  }
}

TEST_F(TalkCommandTest, LoadCgTakesTheVariantOfTheSetting) {
  const std::string plain = "cg/ev_aaaa019_004.bmp", variant = "cg/ev_aaaa019_104.bmp";
  // The widths tell which file was loaded: 30 for the plain picture, 40 for the variant, 50 for
  // the short name.
  Picture(plain, 30, 10);
  Picture(variant, 40, 10);
  Picture("cg/short.bmp", 50, 10);
  struct Case {
    int setting;
    const char* name;
    int width;
  } cases[] = {{0, "cg\\\\ev_aaaa019_004.bmp", 40}, {1, "cg\\\\ev_aaaa019_004.bmp", 30},
               {1, "cg\\\\ev_aaaa019_104.bmp", 30}, {0, "cg\\\\short.bmp", 50}};
  // Setting 0 turns 004 into 104 and setting 1 turns 104 back into 004; a name too short to carry
  // the number is loaded as it stands under either setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.setting));
    Config().ConfigData[CONFIG_CG_VARIANT] = c.setting;
    Run(std::string("LoadCg s0=\"") + c.name + "\"");
    int width = 0, height = 0;
    Cg().GetImageSize(99, &width, &height);
    EXPECT_EQ(c.width, width);
  }
}

TEST_F(TalkCommandTest, ChangeSpriteInfoWithBrightnessAloneChangesNothingElse) {
  Picture("sprite.bmp", 40, 20);
  // i4 and i10 carry a scale and an angle but come without the i16=1 and i17=1 that go with them
  // in the next test, so they must be ignored.
  Run("LoadSprite i1=100 i2=50 i3=5000 s0=\"sprite.bmp\"\nChangeSpriteInfo i3=5000 i15=100 i19=1 i4=3000 i10=90");
  for (int id : {5000, 6001}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(100, Cg().GetBright(id));
    EXPECT_EQ(100, Position(id).x);
    EXPECT_EQ(50, Position(id).y);
    float sx = 0, sy = 0;
    int centre[2] = {};
    Cg().GetScale(id, &sx, &sy, centre);
    EXPECT_FLOAT_EQ(1.0f, sx);
    int angle = -1, rotation[2] = {};
    Cg().GetRotate(id, &angle, rotation);
    EXPECT_EQ(0, angle);
  }
}

TEST_F(TalkCommandTest, ChangeSpriteInfoPlacesScalesAndTurnsBothLayers) {
  Picture("sprite.bmp", 40, 20);
  Run("LoadSprite i3=5000 s0=\"sprite.bmp\"\n"
      "ChangeSpriteInfo i0=2 i1=10 i2=700 i3=5000 i16=1 i4=2000 i5=500 i8=1 i7=3 i17=1 i10=64 i13=1 i14=1 i18=1 "
      "i22=128 i23=0 i20=4 i21=1");
  for (int id : {5000, 6001}) {
    SCOPED_TRACE(id);
    // Horizontally 620 + 10 - 272 = 358; vertically 700, less the picture's height of 20, plus
    // 720, gives 1400.
    EXPECT_EQ((1280 - 40) / 2 + 10 - 272, Position(id).x);
    EXPECT_EQ(700 - 20 + 720, Position(id).y);
    float sx = 0, sy = 0;
    int centre[2] = {};
    Cg().GetScale(id, &sx, &sy, centre);
    // Scales are given in thousandths: 2000 is 2.0 and 500 is 0.5. The centre is half the width,
    // 20, across and the given 3 down.
    EXPECT_FLOAT_EQ(2.0f, sx);
    EXPECT_FLOAT_EQ(0.5f, sy);
    EXPECT_EQ(20, centre[0]);
    EXPECT_EQ(3, centre[1]);
    int angle = 0, rotation[2] = {};
    Cg().GetRotate(id, &angle, rotation);
    EXPECT_EQ(64, angle);
    EXPECT_EQ(20, rotation[0]);
    EXPECT_EQ(10, rotation[1]);
    float m[16];
    Cg().GetMatrix(id, m);
    EXPECT_FLOAT_EQ(1.0f, m[0]);
    // A full turn has 512 steps, so i22=128 is a quarter: the cosine in m[5] is only nearly zero
    // in float, while the sine gives 1 in m[6] and -1 in m[9].
    EXPECT_NEAR(0.0f, m[5], 1e-6f);  // a quarter turn about x
    EXPECT_FLOAT_EQ(1.0f, m[6]);
    EXPECT_FLOAT_EQ(-1.0f, m[9]);
    EXPECT_EQ(4, Cg().GetBlur(id));
  }
}

TEST_F(TalkCommandTest, TiltAnglesWrapLikeTheSineTable) {
  float a[16], b[16];
  // Masking with 511 also wraps negative angles: -1 becomes 511, -129 becomes 383 and 700 becomes
  // 188. Both calls must then give identical floats, so no tolerance is allowed.
  for (int angle : {-1, -129, 700}) {
    SpriteTiltMatrix(angle, angle * 3, a);
    SpriteTiltMatrix(angle & 511, (angle * 3) & 511, b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]) << angle << " " << i;
  }
}

TEST_F(TalkCommandTest, ShortNamesStayAsTheyAre) {
  // In the second case character 4 goes from 1 to 3 and character 14 from 0 to 1. The third has no
  // sys_1 in front, so it gets the sys_3 folder and the first digit of its 000 changes; 00 at the
  // end or 002 does not count.
  struct Case {
    std::string given, companion;
  } companions[] = {
      {"sys_1a\\b.bmp", "sys_1a\\b.bmp"},  // too short for character 14
      {"sys_1xxxxxxxx_0_x.bmp", "sys_3xxxxxxxx_1_x.bmp"},
      {"chara\\000_x.bmp", "sys_3\\chara\\100_x.bmp"},
      {"abcdef00", "abcdef00"},
      {"abcdef002.bmp", "abcdef002.bmp"},
  };
  for (const Case& c : companions) EXPECT_EQ(c.companion, CharacterCompanionName(c.given)) << c.given;
  // The mark goes in at character 15, even inside the extension: a name of exactly 15 characters
  // gets it at the end, one of 16 before its last letter, and a shorter one not at all.
  EXPECT_EQ("rule\\a12345.bmp_c", RuleImageName("rule\\a12345.bmp", 800));  // 15 characters
  EXPECT_EQ("rule\\a123456.bm_bp", RuleImageName("rule\\a123456.bmp", 1024));
  EXPECT_EQ("rule\\a1234.bmp", RuleImageName("rule\\a1234.bmp", 1024));  // 14: no insertion
  EXPECT_EQ("rule\\a12345.bmp", RuleImageName("rule\\a12345.bmp", 1280));
  // Ten characters are too few for the variant digit, so the name comes back unchanged even at
  // setting 0.
  EXPECT_EQ("cg\\019_004", EventPictureVariant("cg\\019_004", 0));
}

TEST_F(TalkCommandTest, UpdateCgLoadsTheRuleImageOfTheScreenWidth) {
  Config().m_ScreenWidth = 800;
  Config().m_ScreenHeight = 450;
  Config().ConfigData[CONFIG_SIZE_CLASS] = 2;
  // Only the 800 wide name exists on disk, so a mask can only come from the changed name.
  Picture("rule/ruleimage0_c1.bmp", 16, 16);  // "_c" at character 15
  auto* fade = Base::Graphics::Graphics2D::CBitmapFadeInfo::GetInstance();
  Run("UpdateCg i0=2 i1=500 i2=300 s0=\"rule\\\\ruleimage01.bmp\"");
  EXPECT_FALSE(RanOn());  // it yields
  EXPECT_NE(nullptr, fade->m_Mask);
  // The given 300 is held to 255.
  EXPECT_EQ(255, fade->m_VagueValue);
  EXPECT_TRUE(Cg().IsTrans());
  Run("UpdateCg i0=1 i1=500");
  EXPECT_EQ(nullptr, fade->m_Mask);  // another kind drops it
  // While skipping, the same command neither yields nor loads its rule picture, and the transition
  // is over after one frame.
  Manager().SetSkipMode(true);
  Run("UpdateCg i0=2 i1=500 s0=\"rule\\\\ruleimage01.bmp\"");
  EXPECT_TRUE(RanOn());
  EXPECT_EQ(nullptr, fade->m_Mask);
  Frame();
  EXPECT_FALSE(Cg().IsTrans());  // a cut
}

TEST_F(TalkCommandTest, DeleteSpriteRunsTheOutMotionOrEndsItWhileSkipping) {
  Picture("sprite.bmp", 40, 20);
  for (bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    Manager().SetSkipMode(skipping);
    // The sprite and its companion must go through the same state, or one of them would be left on
    // the screen.
    Run("LoadSprite i3=5000 i4=1 i5=1 i6=500 s0=\"sprite.bmp\"\nDeleteSprite i0=5000 i1=1 i2=1 i3=500");
    for (int id : {5000, 6001})
      EXPECT_EQ(skipping ? GameBase::MOTION_STATE_HIDE : GameBase::MOTION_STATE_OUT, MotionState(id)) << id;
  }
  Manager().SetSkipMode(false);
  // With no motion asked for, the delete waits for the next transition and then takes both layers.
  Run("LoadSprite i3=5000 s0=\"sprite.bmp\"\nDeleteSprite i0=5000");
  Reveal();
  EXPECT_FALSE(Has(5000));
  EXPECT_FALSE(Has(6001));
}

TEST_F(TalkCommandTest, LoadAnime2WhileSkippingRemovesTheLayer) {
  Picture("anime.bmp", 40, 20);
  // The layer exists before the script runs, so its absence afterwards shows a removal and not
  // merely a load that was left out.
  ASSERT_TRUE(Cg().LoadImage(700, true, "anime.bmp"));
  Manager().SetSkipMode(true);
  Script("s.bin", "LoadAnime2 i3=700 s0=\"anime.bmp\"\nWait i0=100000\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  EXPECT_FALSE(Has(700));
}

TEST_F(TalkCommandTest, DeleteBgAndDeleteCgAllLeaveAColourOrTheBlackBase) {
  Picture("bg.bmp", 64, 36);
  // Deleting the background puts a plain colour on layer 100 and drops the picture's companion,
  // but leaves the character on layer 200.
  Run("LoadBg s0=\"bg.bmp\"\nLoadSc i0=0 s0=\"bg.bmp\"\nDeleteBg i0=255 i1=0 i2=16");
  Reveal();
  ASSERT_TRUE(Has(100));
  EXPECT_EQ(TalkCgImageType_Color, Cg().GetImage(100)->GetType());
  EXPECT_FALSE(Has(1101));
  EXPECT_TRUE(Has(200));
  Run("DeleteScAll");
  Reveal();
  EXPECT_FALSE(Has(200));
  EXPECT_FALSE(Has(1201));
  Run("DeleteCgAll");
  Reveal();
  EXPECT_FALSE(Has(100));
  // The base layer has to outlive the removal of the pictures, so that there is still something to
  // draw.
  EXPECT_TRUE(Has(CTalkCgImageManager::kBaseLayerId));
}

TEST_F(TalkCommandTest, EachEffectLayerComesWithItsBeginAndGoesWithItsEnd) {
  // Pictures the effects load by fixed names; the scripts below name only noise.bmp themselves.
  for (const char* name : {"parts/0_000_000.bmp", "parts/0_000_001.bmp", "parts/0_000_002.bmp", "sys/rain.bmp",
                           "noise.bmp", "sys/noise2_small.bmp"})
    Picture(name, 16, 16);
  struct Case {
    const char* begin;
    int id;
    const char* end;
  } cases[] = {
      {"BeginNoise", 10000, "EndNoise"},
      {"BeginNoise2 s0=\"noise.bmp\"", 10000, "EndNoise"},
      {"BeginSand i0=0 i1=3 i2=40", 9998, "EndSand"},
      {"BeginRain i0=0 i1=3 i2=40", 9997, "EndRain"},
      {"BeginRainEx i0=0 i1=3 i2=40 i3=640 i4=360", 9996, "EndRainEx"},
      {"Zangeki i0=1", CTalkCgImageManager::kZangekiLayerId, "DelZangeki"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    Run(c.begin);
    EXPECT_TRUE(RanOn());
    Reveal();
    EXPECT_TRUE(Has(c.id));
    // The end command runs in a script of its own and finds the effect by its layer, not through
    // anything the first script kept.
    Run(c.end);
    Reveal();
    EXPECT_FALSE(Has(c.id));
  }
}

TEST_F(TalkCommandTest, ScrollsTextAndAurasArePlaced) {
  Picture("scroll.bmp", 64, 32);
  Picture("aura.bmp", 40, 20);
  Run("LoadScrollX i0=3000 i2=120 i3=1500 i4=1 s0=\"scroll.bmp\"\nLoadScrollY i0=3100 i1=80 i3=500 s0=\"scroll.bmp\"\n"
      "LoadSpriteAura i0=2 i1=10 i2=30 i3=3200 s0=\"aura.bmp\"\nLoadText i0=0 i1=50 i2=60 i3=3300 i7=255 s0=\"text\"");
  Reveal();
  for (int id : {3000, 4001, 3100, 3200, 3300}) EXPECT_TRUE(Has(id)) << id;
  EXPECT_FALSE(Has(4101));  // the vertical scroll has no companion
  // The scroll's companion must share its vertical place, or the two would drift apart on the
  // screen.
  EXPECT_EQ(120, Position(3000).y);
  EXPECT_EQ(120, Position(4001).y);
  EXPECT_EQ(1, Cg().GetDrawMode(3000));
  EXPECT_EQ(80, Position(3100).x);
  // 620 + 10 - 170 = 460; the vertical place is taken as given.
  EXPECT_EQ((1280 - 40) / 2 + 10 - 170, Position(3200).x);
  EXPECT_EQ(30, Position(3200).y);
  EXPECT_EQ(50, Position(3300).x);
  EXPECT_EQ(60, Position(3300).y);
}

// --- sounds ---

TEST_F(TalkCommandTest, SoundCommandsAddressTheirGroupsAndChannels) {
  // i5=1 sends a sound to the sub group of its kind. A voice plays one channel above its i0, so 0
  // is channel 1 and 4 is channel 5, while SE and BGM use the number as it is.
  Run("PlaySE i0=2 i1=70 i2=-30 i4=0 s0=\"se.ogg\"\nPlaySE i0=3 i4=3 i5=1 s0=\"se2.ogg\"\n"
      "PlayBGM i0=1 i1=60 s0=\"bgm.ogg\"\nPlayVoice i0=0 i1=90 s0=\"voice\\\\v.ogg\"\n"
      "PlayVoice i0=4 i5=1 s0=\"voice\\\\w.ogg\"");
  EXPECT_TRUE(RanOn());
  struct Case {
    int group, channel;
    const char* file;
    int volume;
    bool loop;
  } cases[] = {
      {kTalkSoundSe, 2, "se.ogg", 70, true},          {kTalkSoundSubSe, 3, "se2.ogg", 0, false},
      {kTalkSoundBgm, 1, "bgm.ogg", 60, true},        {kTalkSoundVoice, 1, "voice\\v.ogg", 90, true},
      {kTalkSoundSubVoice, 5, "voice\\w.ogg", 0, true},  // a play count of 0 loops
  };
  // Where the script gives no i1 the recorded volume is 0, and only the sound with a play count of
  // 3 is not a loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TalkSoundManagerData::SOUND_DATA record = SoundRecord(c.group, c.channel);
    EXPECT_EQ(c.file, record.m_File);
    EXPECT_EQ(c.volume, record.m_Volume);
    EXPECT_EQ(c.loop, record.m_Loop);
  }
  EXPECT_EQ(-30, SoundRecord(kTalkSoundSe, 2).m_Pan);
  Run("StopVoice i0=0\nStopSE i0=2\nStopBGM i0=1");
  // A stopped channel is recognised by its loop flag, which was true before the stop.
  EXPECT_FALSE(SoundRecord(kTalkSoundSe, 2).m_Loop);
  EXPECT_FALSE(SoundRecord(kTalkSoundBgm, 1).m_Loop);
  // 29 plus 1 gives channel 30; the refusal must still let the script go on.
  Run("PlayVoice i0=29 s0=\"voice\\\\v.ogg\"");  // voice channel 30 is refused
  EXPECT_TRUE(RanOn());
  Run("StopAllSound");
  for (int group = 0; group < CTalkSoundManager::kGroupCount; ++group) EXPECT_FALSE(SoundRecord(group, 2).m_Loop);
}

TEST_F(TalkCommandTest, PlayVoiceSearchesTheVoiceFolders) {
  // The file is only in the miy folder, so the search has to pass the folder kok first.
  Put("voice/miy/m001.ogg", "x");
  Run("PlayVoice i0=0 s0=\"voice\\\\m001.ogg\"");
  EXPECT_EQ("voice/miy/m001.ogg", SoundRecord(kTalkSoundVoice, 1).m_File);
  // The name found is also written back into the record, which is id 2 as the first written line.
  EXPECT_EQ("voice/miy/m001.ogg", Manager().GetCommandControl()._Find(2)->strArgs[0]);
}

TEST_F(TalkCommandTest, MultiPlayVoiceQueuesTheNamedVoices) {
  // One string holds several names, separated by line breaks. The entry without a voice and the
  // empty one are dropped, and a001 gets its folder and extension.
  Run("MultiPlayVoice i0=4 i1=80 i2=10 s0=\"a001\\nvoice\\\\.ogg\\n\\nvoice\\\\b002.ogg\"");
  EXPECT_TRUE(RanOn());
  EXPECT_EQ((std::vector<std::string>{"voice\\a001.ogg", "voice\\b002.ogg"}), Manager().GetMultiVoiceList());
  EXPECT_EQ(80, SoundRecord(kTalkSoundSe, 4).m_Volume);
  std::string many;
  // Twenty-five names, v0 to v24, go over the limit of 20: the first 20 are kept and the rest
  // ignored.
  for (int i = 0; i < 25; ++i) many += 'v' + std::to_string(i) + "\\n";
  Run("MultiPlayVoice s0=\"" + many + "\"");
  ASSERT_EQ(20u, Manager().GetMultiVoiceList().size());
  EXPECT_EQ("voice\\v19.ogg", Manager().GetMultiVoiceList().back());
  // An empty string must clear the list left by the script before, not leave it to play on.
  Run("MultiPlayVoice s0=\"\"");
  EXPECT_TRUE(Manager().GetMultiVoiceList().empty());
  EXPECT_FALSE(Manager().IsMultiVoicePlaying());
}

// --- effects ---

TEST_F(TalkCommandTest, BeginShakeWhileSkippingOnlyEndsTheShake) {
  Run("BeginShake i0=1");
  EXPECT_TRUE(Cg().IsShake());
  Manager().SetSkipMode(true);
  Run("BeginShake i0=5");
  EXPECT_FALSE(Cg().IsShake());
  // Skip mode has not been turned off in between, so i0=2 starts a shake even while skipping,
  // where i0=5 only ended one.
  Run("BeginShake i0=2");
  EXPECT_TRUE(Cg().IsShake());
}

TEST_F(TalkCommandTest, IsZangekiWaitHoldsUntilTheCutInEnds) {
  Script("s.bin", "IsZangekiWait\nWait i0=100000\nComment\n");
  ASSERT_TRUE(Manager().PlayScript("s.bin"));
  Frame();
  // The current id is that of the record to run next. IsZangekiWait, record 2, has yielded and the
  // wait in record 3 is still to come.
  EXPECT_EQ(3u, Manager().GetCommandControl().GetCurrentId());
  Frame();  // no cut-in layer: no hold
  EXPECT_EQ(4u, Manager().GetCommandControl().GetCurrentId());

  Script("z.bin", "Zangeki i0=0\nIsZangekiWait\nWait i0=0\nComment\n");
  // The wait left by the first script is cleared before the second one is played.
  Manager().Reset();
  ASSERT_TRUE(Manager().PlayScript("z.bin"));
  Frame();
  ASSERT_TRUE(Has(CTalkCgImageManager::kZangekiLayerId));
  auto* cutIn = dynamic_cast<CTalkCgImageZangeki*>(Cg().GetImage(CTalkCgImageManager::kZangekiLayerId));
  ASSERT_NE(nullptr, cutIn);
  ASSERT_NE(nullptr, cutIn->GetEffect());
  int frames = 0;
  // The script must stay at record 4 for as long as the effect runs; the limit of 2000 frames ends
  // the test if the effect never does.
  while (!cutIn->GetEffect()->IsEnd() && frames < 2000) {
    EXPECT_EQ(4u, Manager().GetCommandControl().GetCurrentId());
    Frame();
    ++frames;
  }
  // Without this an effect that ended at once would pass, although nothing had been held back.
  EXPECT_GT(frames, 1);
  EXPECT_EQ(5u, Manager().GetCommandControl().GetCurrentId());  // the wait ran as the cut-in ended
  Run("DelZangeki");
  Reveal();
  EXPECT_FALSE(Has(CTalkCgImageManager::kZangekiLayerId));
}

TEST_F(TalkCommandTest, WavesAndMotionBlurReachTheLayers) {
  Picture("bg.bmp", 64, 36);
  Run("LoadSprite i3=5000 s0=\"bg.bmp\"\nBeginWave i0=5000 i1=3 i2=4 i3=5\nBeginMotionBlur i0=100");
  // The wave is set on the named layer and on its companion, and EndWave has to clear it from
  // both.
  for (int id : {5000, 6001}) {
    EXPECT_TRUE(Cg().IsWave(id));
    EXPECT_EQ(3, Cg().GetWaveSpeed(id));
    EXPECT_EQ(4, Cg().GetWavePitch(id));
    EXPECT_EQ(5, Cg().GetWaveAmplitude(id));
  }
  // Motion blur belongs to the whole screen and not to one layer, so its state is read from the
  // save data.
  TalkCgImageManagerData data;
  Cg().GetSaveData(data);
  EXPECT_TRUE(data.m_MotionBlurOn);
  Run("EndWave i0=5000\nEndMotionBlur i0=10");
  EXPECT_FALSE(Cg().IsWave(5000));
  EXPECT_FALSE(Cg().IsWave(6001));
  Cg().GetSaveData(data);
  EXPECT_FALSE(data.m_MotionBlurOn);
}

TEST_F(TalkCommandTest, ParticlesTakeTheirSettingsInOrder) {
  for (int i = 0; i < 5; ++i) Picture('p' + std::to_string(i) + ".bmp", 8, 8);
  // s1 to s3 are left out, so p4.bmp must stay in the fifth slot and not move up behind p0.bmp.
  // Speed and sway are in thousandths: 1500 is 1.5 and 250 is 0.25.
  Run("BeginParticle1 i0=3000 i1=0 i2=1500 i3=40 i4=640 i5=100 i7=250 i8=2 i9=1280 s0=\"p0.bmp\" s4=\"p4.bmp\"");
  ASSERT_TRUE(Has(3000));
  TalkCgImageManagerData data;
  Cg().GetSaveData(data);
  const TalkCgImageManagerData::GraphicsData* record = data.Find(3000);
  ASSERT_NE(nullptr, record);
  const ParticleInitializeInfo& info = record->m_ParticleInfo;
  EXPECT_EQ("p0.bmp", info.m_ImageFile[0]);
  EXPECT_EQ("p4.bmp", info.m_ImageFile[4]);
  EXPECT_FLOAT_EQ(1.5f, info.m_SpeedFactor);
  EXPECT_FLOAT_EQ(0.25f, info.m_SwayFactor);
  EXPECT_EQ(2, info.m_Direction);
  EXPECT_EQ(1280, info.m_WindowWidth);
  EXPECT_EQ(40, info.m_Amount);
  EXPECT_FLOAT_EQ(640.0f, info.m_EmitterX);
  EXPECT_FLOAT_EQ(100.0f, info.m_EmitterY);
  Run("EndParticle1 i0=3000");
  Reveal();
  EXPECT_FALSE(Has(3000));
}

TEST_F(TalkCommandTest, BeginMovieRetriesWithoutTheFirstWmv) {
  Config().ConfigData[CONFIG_EXTRA_CONTENT] = 1;  // movies load at once
  MultimediaTesting::MovieRecipe recipe;
  recipe.colours = {0xFF0000, 0x00FF00};
  std::filesystem::create_directories(m_Folder.Path("movie"));
  ASSERT_TRUE(MultimediaTesting::WriteMovie(m_Folder.Path("movie/clip.avi"), recipe));
  // Neither this name nor the name without its ".wmv" exists, so no layer is made, yet the script
  // goes on.
  Run("BeginMovie s0=\"movie\\\\none.wmv\"");
  EXPECT_TRUE(RanOn());
  EXPECT_FALSE(Has(CTalkCgImageManager::kMovieLayerId));
  // The name does not exist as written; with its first ".wmv" taken out it is clip.avi, which
  // does.
  Run("BeginMovie i9=1 s0=\"movie\\\\clip.wmv.avi\"");
  EXPECT_TRUE(RanOn());
  EXPECT_TRUE(Has(CTalkCgImageManager::kMovieLayerId));
  Run("EndMovie i0=102");
  Reveal();
  EXPECT_FALSE(Has(CTalkCgImageManager::kMovieLayerId));
  Run("BeginMovie s0=\"\"");
  EXPECT_TRUE(RanOn());
}

// --- files a script names ---

// A voice's bare name is what follows its last separator; a second byte 0x5C (ソ) is none.
TEST(TalkVoiceNames, TheBareNameFollowsTheLastSingleByteSeparator) {
  // In the fourth case the last byte is 0x5C but belongs to a double-byte character, so the name
  // is both bytes; a search by single bytes would cut behind it and leave nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"kok_0001", "kok_0001"},
      {"voice\\kok\\kok_0001", "kok_0001"},
      {"voice/kok_0001", "kok_0001"},
      {"voice\\\x83\x5C", "\x83\x5C"},
      {"\x83\x5C\x83\x5C", "\x83\x5C\x83\x5C"},
      {"a\\", ""},
      {"", ""},
  };
  for (const auto& [path, bare] : cases) EXPECT_EQ(BareFileName(path), bare) << path;
}

// Each file a command names is looked for under the name and where the command looks for it (a
// rule picture of the screen's width, an event picture of the configured variant); those it
// cannot find are named (the game logs them), a string that is no file name never is.
TEST_F(TalkCommandTest, MissingScriptFilesNameWhatTheirCommandCannotFind) {
  // These files are what the cases with an empty list find; the names expected as missing are
  // nowhere on disk.
  Picture("bg/room.bmp", 4, 4);
  Put("voice/kok/kok_0001.ogg", "x");
  Put("mov/clip.avi", "x");
  struct Case {
    const char* line;
    std::vector<std::string> missing;
    int screenWidth = 1280;
    int variant = 0;
  };
  const Case cases[] = {
      {R"(LoadBg s0="bg\\room.bmp")", {}},
      {R"(LoadBg s0="bg\\rooom.bmp")", {"bg\\rooom.bmp"}},
      {R"(LoadCg s0="ev\\none.bmp")", {"ev\\none.bmp"}},
      {R"(LoadSc i0=1 s0="chr\\none.bmp")", {"chr\\none.bmp"}},
      {R"(LoadSprite i3=2000 s0="bg\\room.bmp")", {}},
      {R"(PlayBGM s0="bgm\\none.ogg")", {"bgm\\none.ogg"}},
      {R"(PlaySE s0="se\\none.wav")", {"se\\none.wav"}},
      {R"(ShowMsg s1="t" s2="kok_0001")", {}},  // voice\kok\kok_0001.ogg
      {R"(ShowMsg s1="t" s2="kok_0002")", {"kok_0002"}},
      {R"(ShowMsg s1="t" s2="voice\\.ogg")", {}},  // no voice
      {R"(ShowMsg s1="t")", {}},
      {R"(PlayVoice s0="kok_0001.ogg")", {}},
      {R"(PlayVoice s0="voice\\kok_0003.ogg")", {"voice\\kok_0003.ogg"}},
      {R"(BeginMovie s0="mov\\clip.wmv.avi")", {}},  // taken without ".wmv"
      {R"(BeginMovie s0="mov\\other.avi")", {"mov\\other.avi"}},
      {R"(BeginParticle1 s0="bg\\room.bmp" s2="p\\none.bmp")", {"p\\none.bmp"}},
      {R"(LoadText s0="not a file")", {}},
      {R"(UpdateCg i0=2 s0="rule\\none.bmp")", {"rule\\none.bmp"}},
      {R"(UpdateCg i0=1 s0="rule\\none.bmp")", {}},  // no rule fade: the name is not read
      {R"(UpdateCg i0=2 s0="rule\\ruleimage01.bmp")", {}},
      {R"(UpdateCg i0=2 s0="rule\\ruleimage01.bmp")", {"rule\\ruleimage0_c1.bmp"}, 800},  // its own width's
      {R"(LoadCg s0="event\\cg__019_004.bmp")", {}},  // variant 0 shows cg__019_104
      {R"(LoadCg s0="event\\cg__019_004.bmp")", {"event\\cg__019_004.bmp"}, 1280, 1},
  };
  Picture("rule/ruleimage01.bmp", 4, 4);
  // Only the 104 picture exists, so the same command finds its file at variant 0 and misses 004 at
  // variant 1.
  Picture("event/cg__019_104.bmp", 4, 4);
  for (const Case& c : cases) {
    std::vector<ScriptCommand> records;
    Tools::TalkScriptError error;
    // .nostart keeps the assembler from putting a start record in front, so records[0] is the
    // command itself.
    ASSERT_TRUE(Tools::AssembleTalkScript(std::string(".nostart\n") + c.line, records, error)) << c.line;
    // Width and variant are set for each case, since those of the case before would otherwise
    // still hold.
    Config().m_ScreenWidth = c.screenWidth;
    Config().ConfigData[CONFIG_CG_VARIANT] = c.variant;
    EXPECT_EQ(c.missing, MissingScriptFiles(records[0], Config())) << c.line;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary::TalkTesting
