/*
 * Runs script text in a Squirrel VM that has the game's functions registered, and checks what
 * calls evaluate to, what is drawn and which warnings are logged at the calling line. Run executes
 * statements, Eval gives a value as a type letter and text, and the script's Note collects values
 * in m_Notes. Frame resumes a waiting script and deletes replaced objects, so several tests look
 * at the state on both sides of it. Sprites, divided sprites, buttons and particle sprites share
 * one id space, in which a sound id lies 100000 higher.
 */
#include "testsupport/OwnProcessTest.h"
#include "sdk/gameframewithscript/tests/GameScriptFixture.h"

#include "platform/win32/kernel/TimeApi.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/tests/LogCapture.h"

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

class GameScriptTest : public GameScriptFixture {};

// The native functions of the VM's root table.
int CountNatives(HSQUIRRELVM vm) {
  sq_pushroottable(vm);
  // The null is the iterator: sq_next starts at the first slot with it and keeps its place there,
  // with the table below it at -2.
  sq_pushnull(vm);
  int natives = 0;
  while (SQ_SUCCEEDED(sq_next(vm, -2))) {
    // sq_next pushes the key and then the value, so the value is at -1. Both must be popped before
    // the next step, or -2 would no longer be the table.
    if (sq_gettype(vm, -1) == OT_NATIVECLOSURE) ++natives;
    sq_pop(vm, 2);
  }
  // Takes off the iterator and the root table, which leaves the VM's stack as it was found.
  sq_pop(vm, 2);
  return natives;
}

TEST_F(GameScriptTest, EveryFunctionNameIsOneNativeOfTheRootTable) {
  // A bare VM gives the number of natives the language brings itself. Two functions registered
  // under one name would share a slot and make the fixture's count fall short.
  VostGameSDK4th::GameBase::CSquirrel plain;
  ASSERT_TRUE(plain.Open());
  // The 126 functions and the tests' Note beside the language's own.
  EXPECT_EQ(CountNatives(plain.GetVM()) + 127, CountNatives(Squirrel().GetVM()));
}

// One row of a table that runs from top to bottom against a single script. Rows are not
// independent: each sees the sprites, counters and settings left by those above it, so moving or
// removing one can change later answers.
struct Call {
  const char* statements;  // run first
  const char* expression;
  const char* result;
};

// The counter rows show how a counter runs: SetCounter(1, 0, 100, 11) goes from 0 to 100 over 11
// values, so index 10 gives 100, index 5 gives 50, and index 20 stays at 100. CreateCounter(1, 4)
// fails and leaves that counter in place, while CreateCounter(1, 1) replaces it with one that
// reads 0.
TEST_F(GameScriptTest, FunctionsAnswerAsTheirTableSays) {
  const std::string picture = Picture("a.bmp", 8, 4), cells = Picture("cells.bmp", 30, 20);
  // The sizes below follow from these pictures: 8 x 4 packs into 8 * 100 + 4 = 804, and a 30 x 20
  // picture cut into 3 x 2 cells gives 10 x 10, packed as 1010.
  ASSERT_TRUE(Run("LoadSprite(1, " + picture + ", false); LoadDivideSprite(2, " + cells + ", true, 3, 2);"));
  // 0x20 is VK_SPACE. With it down, modes 0 and 1 answer true and modes 2 and 3 false. Key names
  // are matched by case, so "vk_space" is no key.
  m_Keyboard.now = {0x20};
  m_Config->ConfigData[CONFIG_SCREEN_MODE] = 0;
  // A number of the wrong kind reads as zero: x 10.5 becomes 0, and the integer scale 2 becomes
  // 0.0. Brightness is held to 0..255, so 300 gives 255 and -5 gives 0. GetSin and GetCos count
  // 512 to a full turn, so 128 is a quarter and 640 equals 128; a sprite's rotateZ counts 1024
  // instead.
  const Call calls[] = {
      {"", "IsEnableSprite(1)", "b:true"},
      {"", "IsEnableSprite(2)", "b:false"},
      {"", "IsEnableDivideSprite(2)", "b:true"},
      {"", "LoadSprite(3, \"missing.bmp\", false)", "b:false"},
      {"", "GetSpriteWidth(1) * 100 + GetSpriteHeight(1)", "i:804"},
      {"", "GetDivideSpriteWidth(2) * 100 + GetDivideSpriteHeight(2)", "i:1010"},
      {"", "GetSpriteScaleCenterX(1) * 100 + GetSpriteRotateCenterY(1)", "i:402"},
      {"", "GetDivideSpriteScaleCenterX(2) * 100 + GetDivideSpriteRotateCenterY(2)", "i:505"},
      {"", "GetSpriteBright(1)", "i:255"},
      {"", "IsSpriteLinear(1)", "b:true"},
      {"SetSpriteLinear(1, false);", "IsSpriteLinear(1)", "b:false"},
      {"SetSpritePos(1, 10.5, 7);", "GetSpritePosX(1)", "i:0"},
      {"", "GetSpritePosY(1)", "i:7"},
      {"", "GetSpritePosY(2)", "i:0"},
      {"SetSpriteScale(1, 2, 2, 1, 1);", "GetSpriteScaleX(1)", "f:0"},
      {"SetSpriteScale(1, 2.0, 0.5, 1, 1);", "GetSpriteScaleY(1)", "f:0.5"},
      {"SetSpriteBright(1, 300);", "GetSpriteBright(1)", "i:255"},
      {"SetSpriteBright(1, -5);", "GetSpriteBright(1)", "i:0"},
      {"SetSpriteRotate(1, 1, 2, 3, 4, 5);", "GetSpriteRotateX(1) + GetSpriteRotateY(1) * 10 + GetSpriteRotateZ(1) * 100",
       "i:321"},
      {"SetDivideSpriteNum(2, 2, 1);", "GetDivideSpriteNumX(2) * 10 + GetDivideSpriteNumY(2)", "i:21"},
      {"", "IsPushKey(\"vk_space\", 0)", "b:false"},
      {"", "IsPushKey(\"VK_SPACE\", 0)", "b:true"},
      {"", "IsPushKey(\"VK_SPACE\", 1)", "b:true"},
      {"", "IsPushKey(\"VK_SPACE\", 2)", "b:false"},
      {"", "IsPushKey(\"VK_SPACE\", 3)", "b:false"},
      {"", "IsPushKey(\"VK_RETURN\", 0)", "b:false"},
      {"", "GetRandom(0)", "i:0"},
      {"", "GetRandom(1)", "i:0"},
      {"", "GetCos(0)", "f:1"},
      {"", "GetSin(128)", "f:1"},
      {"", "GetSin(640) == GetSin(128)", "b:true"},
      {"", "GetSin(256) == 0.0 && GetCos(256) == -1.0", "b:true"},
      {"", "CreateCounter(1, 0)", "b:true"},
      {"SetCounter(1, 0, 100, 11);", "GetCounterValue(1, 10)", "i:100"},
      {"", "GetCounterValue(1, 5)", "i:50"},
      {"", "GetCounterValue(1, 20)", "i:100"},
      {"", "CreateCounter(1, 4)", "b:false"},
      {"", "GetCounterValue(1, 5)", "i:50"},
      {"CreateCounter(1, 1);", "GetCounterValue(1, 5)", "i:0"},
      {"ReleaseCounter(1);", "GetCounterValue(1, 5)", "i:0"},
      {"", "MessageBox(\"text\", \"caption\", 7, 0)", "b:false"},
      {"", "GetMousePosX() * 100 + GetMousePosY()", "i:1234"},
      {"", "IsGuardMouse()", "b:false"},
      {"SetGuardMouse(3);", "IsGuardMouse()", "b:true"},
      {"", "IsPushLButton(0)", "b:false"},
  };
  // Packed as 12 * 100 + 34, this gives the 1234 of the mouse row.
  m_Mouse.pos = POINT{12, 34};
  for (const Call& call : calls) {
    ASSERT_TRUE(Run(call.statements)) << call.statements;
    EXPECT_EQ(call.result, Eval(call.expression)) << call.statements << " " << call.expression;
  }
}

TEST_F(GameScriptTest, RandomNumbersStayBelowTheirBound) {
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(Run("local r = GetRandom(7);\nif (r >= 0 && r < 7) Note(r);\n"));
  }
  // A draw outside 0..6 is not noted, so a broken bound shows as fewer than 50 notes.
  ASSERT_EQ(50u, m_Notes.size()) << "each draw below 7";
  std::set<std::string> seen(m_Notes.begin(), m_Notes.end());
  // Rules out a constant result; 50 equal draws from seven values are next to impossible by
  // chance.
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(GameScriptTest, GameKeysAreAskedByNameAndAnUnknownNameIsTheOkKey) {
  // Virtual key 1 is the one GK_NO reads. It is bound to 0x1B, the escape key, so GK_NO answers
  // false until that key is down.
  m_VirtualKey.Bind(1, &m_Keyboard, 0x1B);
  m_Mouse.down = true;  // the OK key
  EXPECT_EQ("b:true", Eval("IsPushGameKey(\"GK_OK\", 0)"));
  EXPECT_EQ("b:true", Eval("IsPushGameKey(\"GK_WHATEVER\", 1)"));
  EXPECT_EQ("b:false", Eval("IsPushGameKey(\"GK_NO\", 0)"));
  EXPECT_EQ("b:true", Eval("IsPushLButton(1)"));
  m_Keyboard.now = {0x1B};
  EXPECT_EQ("b:true", Eval("IsPushGameKey(\"GK_NO\", 1)"));
  // GK_SKIP is a known name, so it does not fall back to the OK key, which is still held down
  // here.
  EXPECT_EQ("b:false", Eval("IsPushGameKey(\"GK_SKIP\", 0)"));
}

TEST_F(GameScriptTest, MessageBoxesAnswerAsTheirKindSays) {
  VostClearMessageBoxAnswers();
  // The count is not reset for the test, so boxes are counted from this value.
  const int shown = VostGetMessageBoxCount();
  VostPushMessageBoxAnswer(IDYES);
  // The third argument is the kind. Kind 1 is a question: yes gives true and no gives false. Kind
  // 0 is a plain note, which answers true with no answer queued for it.
  EXPECT_EQ("b:true", Eval("MessageBox(\"question\", \"caption\", 1, 1)"));
  VostPushMessageBoxAnswer(IDNO);
  EXPECT_EQ("b:false", Eval("MessageBox(\"question\", \"caption\", 1, 2)"));
  EXPECT_EQ("b:true", Eval("MessageBox(\"note\", \"title\", 0, 0)"));
  EXPECT_EQ(shown + 3, VostGetMessageBoxCount());
  char text[32], caption[32];
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_STREQ("note", text);
  EXPECT_STREQ("title", caption);
  // Kind 2 opens no box: the answer is false and the count stays at three above the start.
  EXPECT_EQ("b:false", Eval("MessageBox(\"never\", \"shown\", 2, 0)"));
  EXPECT_EQ(shown + 3, VostGetMessageBoxCount());
}

TEST_F(GameScriptTest, ALoadUnderAnIdReplacesWhateverHeldIt) {
  const std::string cells = Picture("cells.bmp", 30, 20), sprite = Picture("sprite.bmp", 8, 4);
  ASSERT_TRUE(Run("LoadDivideSprite(3, " + cells + ", false, 3, 2);"));
  ASSERT_TRUE(Run("LoadSprite(3, " + sprite + ", false);"));
  EXPECT_EQ("b:false", Eval("IsEnableDivideSprite(3)"));
  EXPECT_EQ("b:true", Eval("IsEnableSprite(3)"));
  StartRecording();
  m_Script->Draw();
  EXPECT_EQ(1u, DrawnQuads().size()) << "the divided sprite is gone from the draw";
  // The divided sprite still holds its picture until the frame ends, then lets it go.
  std::filesystem::remove(cells.substr(1, cells.size() - 2));
  const std::string cellsPath = cells.substr(1, cells.size() - 2);
  // The file is already deleted, so a texture can come only from the pool, where the replaced
  // sprite still holds it.
  ITexture* kept = m_Pool->GetTexture(cellsPath, false);
  EXPECT_NE(nullptr, kept);
  // The test's own hold has to go before the frame ends, or it would keep the picture in the pool
  // and the last check would fail.
  m_Pool->ReleaseTexture(kept);
  Frame();
  EXPECT_EQ(nullptr, m_Pool->GetTexture(cellsPath, false)) << "deleted at the end of the frame";
}

TEST_F(GameScriptTest, AFailedLoadKeepsTheOldObject) {
  const std::string sprite = Picture("sprite.bmp", 8, 4);
  ASSERT_TRUE(Run("LoadSprite(3, " + sprite + ", false); SetSpritePos(3, 5, 6);"));
  // Loaders of other kinds fail on the id of a live sprite. Position 5 and the single quad
  // afterwards show that the same sprite is still there, not an empty or fresh one.
  EXPECT_EQ("b:false", Eval("LoadDivideSprite(3, \"missing.bmp\", false, 1, 1)"));
  EXPECT_EQ("b:false", Eval("LoadButtonSprite(3, 0, \"missing.bmp\", false, 1, 1, 0,0, 0,0, 0,0, 0,0, 0,0)"));
  EXPECT_EQ("b:false", Eval("LoadSound(3, \"missing.wav\", 0)"));
  EXPECT_EQ("i:5", Eval("GetSpritePosX(3)"));
  StartRecording();
  m_Script->Draw();
  EXPECT_EQ(1u, DrawnQuads().size());
}

// The logged lines placed at a line of the test's script.
std::vector<std::string> PlacedLines(const LogCapture& log) {
  std::vector<std::string> placed;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test. Lines logged without a script place are left out.
  for (const std::string& line : log.lines)
    if (line.rfind("test:", 0) == 0) placed.push_back(line);
  return placed;
}

// Each loader that fails names the picture it could not load at the script line that asked.
TEST_F(GameScriptTest, AFailedLoadIsLoggedAtTheScriptLineThatAskedForIt) {
  LogCapture log;
  ASSERT_TRUE(Run("\nLoadSprite(3, \"pg\\\\starr.bmp\", true);\n"
                  "LoadDivideSprite(3, \"cells.bmp\", false, 1, 1);\n"
                  "LoadButtonSprite(3, 0, \"button.bmp\", false, 1, 1, 0,0, 0,0, 0,0, 0,0, 0,0);"));
  const std::vector<std::string> expected = {
      "test:2: LoadSprite: pg\\starr.bmp cannot be loaded",
      "test:3: LoadDivideSprite: cells.bmp cannot be loaded",
      "test:4: LoadButtonSprite: button.bmp cannot be loaded"};
  EXPECT_EQ(expected, PlacedLines(log));
}

// A particle sprite answers false for a picture it names that cannot be read, and says so at the
// script line: the pictures that loaded still make particles, and with none the id keeps what it
// held. Empty names leave pictures out; with no name at all nothing is loaded.
TEST_F(GameScriptTest, AParticlePictureThatCannotBeReadIsToldAndAnswersFalse) {
  const std::string sprite = Picture("sprite.bmp", 8, 4);
  ASSERT_TRUE(Run("LoadSprite(5, " + sprite + ", false);"));
  const struct {
    std::string call;
    const char* result;
    const char* held;  // what the id then holds
    std::vector<std::string> warnings;
  } cases[] = {
      {"LoadParticleSprite(5, \"gone.bmp\", \"\", \"\", \"\", \"\", 270, 4, 100)", "b:false",
       "IsEnableSprite(5) && !IsEnableParticleSprite(5)", {"test:1: LoadParticleSprite: gone.bmp cannot be loaded"}},
      {"LoadParticleSprite(6, " + sprite + ", \"lost1.bmp\", \"\", \"lost2.bmp\", \"\", 270, 4, 100)", "b:false",
       "IsEnableParticleSprite(6)",
       {"test:1: LoadParticleSprite: lost1.bmp cannot be loaded", "test:1: LoadParticleSprite: lost2.bmp cannot be loaded"}},
      {"LoadParticleSprite(7, \"\", \"\", \"\", \"\", \"\", 270, 4, 100)", "b:false", "!IsEnableParticleSprite(7)",
       {"test:1: LoadParticleSprite: no file is named: nothing is loaded"}},
      {"LoadParticleSprite(8, \"\", " + sprite + ", \"\", \"\", \"\", 90, 2, 10)", "b:true", "IsEnableParticleSprite(8)", {}},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the warnings of one call out of the comparison for the
    // next.
    LogCapture log;
    EXPECT_EQ(c.result, Eval(c.call)) << c.call;
    EXPECT_EQ(c.warnings, PlacedLines(log)) << c.call;
    EXPECT_EQ("b:true", Eval(c.held)) << c.call;
  }
}

// Arguments past those a function reads, and a number of the other kind (an integer where a float
// is read, which reads 0.0), are logged at the calling line as a missing one is; the call does
// what it did before.
TEST_F(GameScriptTest, ExtraArgumentsAndArgumentsOfAnotherTypeAreLoggedAtTheCallingLine) {
  const std::string sprite = Picture("sprite.bmp", 8, 4);
  LogCapture log;
  ASSERT_TRUE(Run("LoadSprite(10, " + sprite + ", true, 5, 6, 7);\nSetSpritePos(10, 1, 2, 3);\n"
                  "SetSpriteScale(10, 2, 2, 64, 64);\nSetSpritePos(11, 1.5, 2, 3);\nGetSpriteScaleX(10);\n"
                  "SetSpriteScale(10, 2.0, 0.5, 64, 64);"));
  const std::vector<std::string> expected = {
      "test:1: LoadSprite: 6 arguments given, it reads 3: the rest are ignored",
      "test:2: SetSpritePos: 4 arguments given, it reads 3: the rest are ignored",
      "test:3: SetSpriteScale: argument 2 is an integer where a float is read: it reads as 0.0",
      "test:3: SetSpriteScale: argument 3 is an integer where a float is read: it reads as 0.0",
      "test:4: SetSpritePos: 4 arguments given, it reads 3: the rest are ignored",
      "test:4: SetSpritePos: argument 2 is a float where an integer is read: it reads as 0"};
  EXPECT_EQ(expected, PlacedLines(log));
  EXPECT_EQ("i:1", Eval("GetSpritePosX(10)"));
  EXPECT_EQ("f:2", Eval("GetSpriteScaleX(10)"));
}

// An argument of another type is told also when the call does nothing with it: the id holds
// nothing of the kind, or no file is named.
TEST_F(GameScriptTest, AnArgumentOfAnotherTypeIsToldWhenTheIdHoldsNothing) {
  const struct {
    const char* call;
    // Arguments count from 1 with the id as the first, so argument 2 of SetSpritePos is x.
    std::vector<std::string> warnings;  // after "test:1: "
  } cases[] = {
      {"SetSpritePos(99, 1.5, 2);", {"SetSpritePos: argument 2 is a float where an integer is read: it reads as 0"}},
      {"SetDivideSpriteScale(99, 1, 1.0, 0, 0);",
       {"SetDivideSpriteScale: argument 2 is an integer where a float is read: it reads as 0.0"}},
      {"SetButtonSpriteEnableIntersect(99, 1);",
       {"SetButtonSpriteEnableIntersect: argument 2 is an integer where a bool is read: it reads as false"}},
      {"IsIntersectButtonSprite(99, 1, 2.5);",
       {"IsIntersectButtonSprite: argument 3 is a float where an integer is read: it reads as 0"}},
      {"SetParticleSpriteBright(99, \"x\");",
       {"SetParticleSpriteBright: argument 2 is a string where an integer is read: it reads as 0"}},
      {"PlaySound(99, 1, 0);", {"PlaySound: argument 3 is an integer where a float is read: it reads as 0.0"}},
      {"SetCounter(99, 0, 1.5, 3);", {"SetCounter: argument 3 is a float where an integer is read: it reads as 0"}},
      {"LoadSprite(98, \"\", 1);",
       {"LoadSprite: argument 3 is an integer where a bool is read: it reads as false",
        "LoadSprite: no file is named: nothing is loaded"}},
  };
  for (const auto& c : cases) {
    LogCapture log;
    ASSERT_TRUE(Run(c.call)) << c.call;
    std::vector<std::string> expected;
    for (const std::string& warning : c.warnings) expected.push_back("test:1: " + warning);
    EXPECT_EQ(expected, PlacedLines(log)) << c.call;
  }
}

// The line numbers in the warnings are relative to the script, because the loop below moves each
// row further down before it runs.
struct WarningCase {
  std::string script;                  // run after the sprite 1 is loaded, below as many empty lines as its row
  std::vector<std::string> warnings;   // each "LINE: FUNCTION: MESSAGE", LINE counted within `script`
};

// A call repeated in a loop or at every frame warns once for its place and message; a sound that
// cannot be loaded is named as a picture is; an empty name is said to be empty; the empty names a
// particle sprite leaves out warn of nothing.
TEST_F(GameScriptTest, EachWarningIsLoggedOnceForItsPlaceAndMessage) {
  const std::string sprite = Picture("sprite.bmp", 8, 4);
  ASSERT_TRUE(Run("LoadSprite(1, " + sprite + ", false);"));
  const WarningCase cases[] = {
      {"for (local i = 0; i < 120; ++i) SetSpritePos(1, 2.5, 3);",
       {"1: SetSpritePos: argument 2 is a float where an integer is read: it reads as 0"}},
      {"for (local i = 0; i < 3; ++i) LoadSprite(3, \"missing.bmp\", false);",
       {"1: LoadSprite: missing.bmp cannot be loaded"}},
      {"for (local i = 0; i < 2; ++i) {\nSetSpritePos(1, 2.5, 3);\nSetSpritePos(1, 2, 3.5);\n}",
       {"2: SetSpritePos: argument 2 is a float where an integer is read: it reads as 0",
        "3: SetSpritePos: argument 3 is a float where an integer is read: it reads as 0"}},
      {"LoadSound(1, \"missing.wav\", 0);", {"1: LoadSound: missing.wav cannot be loaded"}},
      {"LoadSprite(2, 5, true);",
       {"1: LoadSprite: argument 2 is an integer where a string is read: it reads as \"\"",
        "1: LoadSprite: no file is named: nothing is loaded"}},
      {"LoadSound(2, \"\", 0);", {"1: LoadSound: no file is named: nothing is loaded"}},
      {"LoadParticleSprite(4, " + sprite + ", \"\", \"\", \"\", \"\", 270, 4, 100);", {}},
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    const WarningCase& c = cases[row];
    LogCapture log;
    ASSERT_TRUE(Run(std::string(row * 10, '\n') + c.script)) << c.script;
    Frame();
    std::vector<std::string> expected;
    // std::stoi stops at the colon. In row 2 the text "2: SetSpritePos..." gives 2, plus 20 makes
    // 22, and the rest from the colon on is appended: "test:22: SetSpritePos...".
    for (const std::string& warning : c.warnings)
      expected.push_back("test:" + std::to_string(std::stoi(warning) + int(row) * 10) + warning.substr(warning.find(':')));
    EXPECT_EQ(expected, PlacedLines(log)) << c.script;
    // A trace that ends in its colon means the pool was asked for an empty name, so this checks
    // that empty names are dropped before they reach it.
    for (const std::string& line : log.lines)  // the texture pool's trace of a load without a name
      EXPECT_FALSE(line.rfind("TexturePool", 0) == 0 && line.back() == ':') << c.script << ": " << line;
  }
}

// Each VM warns afresh: the scene that opens it again is told again.
TEST_F(GameScriptTest, AWarningIsLoggedAgainAfterTheScriptIsOpenedAgain) {
  for (int open = 0; open < 2; ++open) {
    // The first pass uses the VM the fixture opened. The second opens a new one, which has just
    // the language's own functions until RegisterFunctions adds the game's; without that call
    // LoadSound would be unknown.
    if (open > 0) {
      ASSERT_TRUE(Squirrel().Open());
      m_Script->RegisterFunctions();
    }
    LogCapture log;
    ASSERT_TRUE(Run("LoadSound(1, \"missing.wav\", 0);"));
    // Place and message are the same in both passes, so a memory that outlived the VM would leave
    // the second capture empty.
    EXPECT_EQ(std::vector<std::string>{"test:1: LoadSound: missing.wav cannot be loaded"}, PlacedLines(log));
  }
}

TEST_F(GameScriptTest, ReleasingTakesWhateverHoldsTheIdAndAFreeIdIsNothing) {
  const std::string sprite = Picture("sprite.bmp", 8, 4), buttons = Picture("buttons.bmp", 50, 10);
  // Sound ids lie 100000 above sprite ids in the shared space, so sprite 100005 is the object that
  // ReleaseSound(5) reaches further down.
  ASSERT_TRUE(Run("LoadSprite(100005, " + sprite + ", false); LoadSprite(1, " + sprite + ", false);"));
  ASSERT_TRUE(Run("LoadButtonSprite(2, 0, " + buttons + ", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);"));
  // Neither 42 nor 77, which means 100077 for a sound, holds anything, so the three loaded objects
  // must survive this.
  ASSERT_TRUE(Run("ReleaseSprite(42); ReleaseSound(77);"));
  EXPECT_EQ("b:true", Eval("IsEnableSprite(1) && IsEnableSprite(100005) && IsEnableButtonSprite(2)"));
  ASSERT_TRUE(Run("ReleaseSound(5);"));
  EXPECT_EQ("b:false", Eval("IsEnableSprite(100005)"));
  // The kind in the function's name does not restrict the release: ReleaseSprite takes button 2
  // here, and ReleaseParticleSprite takes the plain sprite 1 below.
  ASSERT_TRUE(Run("ReleaseSprite(2);"));
  EXPECT_EQ("b:false", Eval("IsEnableButtonSprite(2)"));
  ASSERT_TRUE(Run("ReleaseParticleSprite(1);"));
  EXPECT_EQ("b:false", Eval("IsEnableSprite(1)"));
  Frame();
  StartRecording();
  m_Script->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(GameScriptTest, OnlyTheFirstLoadedOfOverlappingButtonsTakesTheCursor) {
  const std::string buttons = Picture("buttons.bmp", 50, 10);
  // Two 10 x 10 buttons: 1 at (0, 0) and 2 at (5, 0), overlapping in x 5..9.
  ASSERT_TRUE(Run("LoadButtonSprite(2, 2, " + buttons + ", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);"
                  "LoadButtonSprite(1, 2, " + buttons + ", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);"
                  "SetButtonSpritePos(1, 5, 0);"));
  // x 7 lies in both buttons. Button 2 takes the cursor although its id is higher, because the
  // order of loading decides and not the id.
  m_Mouse.pos = POINT{7, 5};
  Frame();
  EXPECT_EQ("b:true", Eval("IsIntersectMouseButtonSprite(2)"));
  EXPECT_EQ("b:false", Eval("IsIntersectMouseButtonSprite(1)"));
  // x 12 is past button 2, which covers 0..9, and inside button 1, which covers 5..14.
  m_Mouse.pos = POINT{12, 5};
  Frame();
  EXPECT_EQ("b:true", Eval("IsIntersectMouseButtonSprite(1)")) << "outside the overlap the second reacts";
  // With its intersection off the first reacts to nothing, yet still hides the second.
  ASSERT_TRUE(Run("SetButtonSpriteEnableIntersect(2, false);"));
  EXPECT_EQ("b:false", Eval("GetButtonSpriteEnableIntersect(2)"));
  m_Mouse.pos = POINT{7, 5};
  // Pressing as well shows that the hidden button gets neither the cursor nor the click.
  m_Mouse.down = true;
  Frame();
  EXPECT_EQ("b:false", Eval("IsIntersectMouseButtonSprite(2) || IsIntersectMouseButtonSprite(1)"));
  EXPECT_EQ("b:false", Eval("IsPushButtonSprite(2) || IsPushButtonSprite(1)"));
}

TEST_F(GameScriptTest, AScriptThatNeverWaitsHasRunBeforeTheFirstUpdate) {
  ASSERT_TRUE(Run("function main() { Note(1); Note(2); }"));
  // CallFunction runs main until it returns or first suspends. This main has no Suspend, so both
  // notes are there before a frame has passed, and the later frames find nothing to resume.
  EXPECT_TRUE(Squirrel().CallFunction("main"));
  EXPECT_EQ(2u, m_Notes.size());
  Frame();
  Frame();
  EXPECT_EQ(2u, m_Notes.size());
}

TEST_F(GameScriptTest, AWaitingScriptTakesOneStepAFrameBeforeTheTasks) {
  const std::string cells = Picture("cells.bmp", 30, 20);
  ASSERT_TRUE(Run("function main() { LoadDivideSprite(1, " + cells +
                  ", false, 3, 2); for (local i = 0; i < 3; i++) { Note(i); Suspend(); } Note(\"end\"); }"));
  EXPECT_TRUE(Squirrel().CallFunction("main"));
  // CallFunction itself has run the first turn of the loop up to its Suspend. Each Frame then
  // resumes main for one more turn: the first notes 1, the second 2, and the third leaves the loop
  // and notes "end".
  EXPECT_EQ((std::vector<std::string>{"i:0"}), m_Notes);
  Frame();
  EXPECT_EQ((std::vector<std::string>{"i:0", "i:1"}), m_Notes);
  Frame();
  Frame();
  EXPECT_EQ((std::vector<std::string>{"i:0", "i:1", "i:2", "s:end"}), m_Notes);
  EXPECT_FALSE(Squirrel().IsSuspended());
}

TEST_F(GameScriptTest, SuspendUnloadsThePicturesAndResumeBringsThemBack) {
  const std::string sprite = Picture("sprite.bmp", 8, 4);
  ASSERT_TRUE(Run("LoadSprite(1, " + sprite + ", false);"));
  // The test takes its own hold on the texture the sprite uses, so it can watch the same object
  // through both calls and must give it back at the end.
  ITexture* texture = m_Pool->GetTexture(sprite.substr(1, sprite.size() - 2), false);
  ASSERT_NE(nullptr, texture);
  // This is the script object's method, which unloads the pictures; the Suspend() that a script
  // calls waits for the next frame instead.
  m_Script->Suspend();
  EXPECT_FALSE(texture->IsCreated());
  m_Script->Resume();
  EXPECT_TRUE(texture->IsCreated());
  m_Pool->ReleaseTexture(texture);
}

}  // namespace
}  // namespace GameFrameWithScriptTesting

namespace GameFrameWithScriptTesting {
namespace {

// The generator is seeded from the clock at its first use: this runs alone in a process of its
// own, with the clock driven from a known time before any number is drawn.
class ScriptRandomSeededTest : public GameScriptFixture {};

TEST_F_IN_OWN_PROCESS(ScriptRandomSeededTest, GetRandomDrawsFromAGeneratorSeededWithTheClock) {
  constexpr DWORD kSeed = 271828;
  VostDriveClock(kSeed);
  VostGameSDK4th::Base::Math::CRandom independent;
  // This second generator has to keep step with the script's. Each GetRandom call must draw
  // exactly one number, since an extra or a missing draw would shift the later expectations.
  independent.Seed(kSeed);
  for (int n : {1000, 7, -1, 65536, 3}) {
    SCOPED_TRACE(n);
    // The bound is taken as unsigned, so -1 divides by 4294967295 and is not treated as an empty
    // or negative range.
    const int expected = int(independent.GetRandom() % DWORD(n));
    EXPECT_EQ("i:" + std::to_string(expected), Eval("GetRandom(" + std::to_string(n) + ")"));
  }
  EXPECT_EQ("i:0", Eval("GetRandom(0)")) << "draws nothing";
  // Matches only if the bound of 0 above took no number from the script's generator; otherwise the
  // two sequences would be one apart.
  EXPECT_EQ("i:" + std::to_string(int(independent.GetRandom() % 100u)), Eval("GetRandom(100)"));
  VostReleaseClock();
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
