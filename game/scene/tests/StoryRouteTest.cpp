/*
 * Steps the story route against a host that only records, and compares three results of each step:
 * the calls it made, the position it left, and the slots it wrote in the game and config data. A
 * choice takes two steps, one that sets it up and moves on, and one that acts on the answer slot,
 * so a test writes its answer between them. Position, slots and host persist from step to step
 * within a test, which is why the table-driven tests reset the flags they depend on before each
 * case.
 */
#include "game/scene/StoryRoute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora {
namespace {

using Calls = std::vector<std::string>;

// Records what the route asks of the story scene.
class RecordingHost : public IStoryRouteHost {
 public:
  void StartTalkScene(const std::string& script) override { calls.push_back("talk " + script); }
  void StartRPGTalkScene(const std::string& script, int a, int b, int c) override {
    calls.push_back("battle " + script + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  void ChangeSubScene(int kind) override { calls.push_back("sub " + std::to_string(kind)); }
  void JumpToTitle() override { calls.push_back("title"); }
  void _LoadPlayViewData() override { calls.push_back("replay end"); }
  bool IsSkipTitle() const override { return skipTitle; }
  Calls calls;
  // The route reads this through IsSkipTitle; only the restart test turns it on.
  bool skipTitle = false;
};

// Builds the expected text with the route's own ScriptFile, so these expectations check which
// script is played, not how its path is formed.
std::string Scene(const char* name) { return "talk " + CStoryRoute::ScriptFile(name); }

class StoryRouteTest : public ::testing::Test {
 protected:
  // One route step from the position; returns what it asked.
  Calls Step(int position) {
    route.SetStory(position);
    return Step();
  }
  Calls Step() {
    // Without the clear, the returned list would also hold the calls of earlier steps.
    host.calls.clear();
    route.ExecuteStory();
    return host.calls;
  }
  // L and S reach the live game data, G the config data. They return references, so a test can set
  // a slot as well as read it.
  int& L(int i) { return live.LocalSystemData[size_t(i)]; }
  int& S(int i) { return live.LocalSenarioData[size_t(i)]; }
  int& G(int i) { return config.GlobalData[size_t(i)]; }
  // The choice at the position is asked, then answered.
  Calls Choose(int position, int answer) {
    Step(position);
    // Must follow the asking step, which overwrites the answer slot with the number of options.
    L(L_CHOICE_ANSWER) = answer;
    return Step();
  }

  RecordingHost host;
  VostGameSDK4th::GameLibrary::CGameData live;
  VostGameSDK4th::GameLibrary::CConfigData config;
  // Built from the three members above, and members are initialized in declaration order, so it
  // has to stay below them.
  CStoryRoute route{host, live, config};
};

TEST_F(StoryRouteTest, OpeningPlaysItsScriptsThenThePrologueThenTheFirstChoice) {
  route.SetStory(0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Step(), Calls{"talk scr\\se_00_00_0" + std::to_string(i) + ".txt"});
    EXPECT_EQ(route.Position(), i + 1);
  }
  // The sixth step, from position 5, marks the prologue as seen and jumps to 10, where the first
  // choice is asked.
  EXPECT_EQ(Step(), Calls{Scene("SCENE01_00_00")});
  EXPECT_EQ(G(GLOBAL_PROLOGUE_SEEN), 1);
  EXPECT_EQ(route.Position(), 10);
  EXPECT_EQ(Step(), Calls{"sub 4"});
  EXPECT_EQ(live.LocalSystemString[STR_CHOICE_IMAGE], "obj\\k001_000.bmp");
  EXPECT_EQ(L(L_CHOICE_COUNT), 2);
  // The answer starts out equal to the count. Options are 0 and 1, so 2 means that nothing has
  // been chosen yet.
  EXPECT_EQ(L(L_CHOICE_ANSWER), 2);
  EXPECT_EQ(L(L_CHOICE_LABEL), 0);
  EXPECT_EQ(L(L_CHOICE_LABEL + 1), 1);
  EXPECT_EQ(route.Position(), 11);
}

// Answer 2, the unanswered value, and the out-of-range 4 make no call, write no flag and stay at
// 11, so the row can be stepped again until an answer arrives.
TEST_F(StoryRouteTest, AnswerRowsRunTheirCaseAndUnlistedAnswersRepeat) {
  struct Case {
    int answer;
    Calls calls;
    int s400, g228, g229, next;
  };
  const Case cases[] = {
      {0, {Scene("SCENE01_01_00")}, 1, 1, 0, 30},
      {1, {Scene("SCENE01_02_00")}, 2, 0, 1, 30},
      {2, {}, 0, 0, 0, 11},
      {4, {}, 0, 0, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // All cases share one set of data; flags left by answers 0 and 1 would fail the zeros expected
    // of the later cases.
    S(400) = G(228) = G(229) = 0;
    L(L_CHOICE_ANSWER) = c.answer;
    EXPECT_EQ(Step(11), c.calls);
    EXPECT_EQ(S(400), c.s400);
    EXPECT_EQ(G(228), c.g228);
    EXPECT_EQ(G(229), c.g229);
    EXPECT_EQ(route.Position(), c.next);
    EXPECT_EQ(Step(), c.answer < 2 ? Calls{Scene("SCENE01_03_00")} : Calls{}) << "the same row again";
  }
}

TEST_F(StoryRouteTest, PositionsWithoutARowDoNothing) {
  for (int position : {6, 9, 12, 1951, 4999, 9998, 10199, -1, 20000}) {
    EXPECT_TRUE(Step(position).empty()) << position;
    EXPECT_EQ(route.Position(), position);
    EXPECT_FALSE(CStoryRoute::HasRow(position)) << position;
  }
}

// The first answer is kept in S(400) as answer + 1. Both runs then pass through the same SCENE03
// choice, and only afterwards does the flag part them: 1 leads to SCENE04 and 2510, 2 to SCENE05
// and 2520.
TEST_F(StoryRouteTest, CommonRouteFollowsTheFirstBranchFlag) {
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    Choose(10, answer);
    EXPECT_EQ(S(400), answer + 1);
    Step(30);
    Step();
    EXPECT_EQ(Step(), Calls{Scene("SCENE03_00_00")});
    EXPECT_EQ(route.Position(), 2500);
    EXPECT_EQ(Choose(2500, 1), Calls{Scene("SCENE03_02_00")});
    EXPECT_EQ(S(1000), 0);
    EXPECT_EQ(G(227), 1);
    Step(60);
    Step();
    EXPECT_EQ(Step(), Calls{Scene(answer == 0 ? "SCENE04_00_00" : "SCENE05_00_00")});
    EXPECT_EQ(route.Position(), answer == 0 ? 2510 : 2520);
    Step();
    EXPECT_EQ(live.LocalSystemString[STR_CHOICE_IMAGE], answer == 0 ? "obj\\k001_002.bmp" : "obj\\k001_003.bmp");
  }
}

// S(1000) to S(1003) must each be exactly 1: the last case has a 2 and is turned away. With all
// four set, the branch value is not what decides; otherwise it picks the scene, and at 961 a
// branch of 0 leaves the route where it is.
TEST_F(StoryRouteTest, TrueRouteNeedsAllFourCommonFlags) {
  struct Case {
    int position;
    int flags[4];
    int branch;  // S[408] for 961, S[405] for 1461
    Calls calls;
    int next;
  };
  const Case cases[] = {
      {961, {1, 1, 1, 1}, 1, {Scene("SCENE30_00_00")}, 1730},
      {961, {1, 1, 0, 1}, 1, {Scene("SCENE23_00_00")}, 1851},
      {961, {0, 1, 1, 1}, 2, {Scene("SCENE27_00_00")}, 1901},
      {961, {1, 1, 1, 0}, 0, {}, 961},
      {1461, {1, 1, 1, 1}, 2, {Scene("SCENE30_00_00")}, 1730},
      {1461, {1, 0, 1, 1}, 1, {Scene("SCENE16_00_00")}, 1601},
      {1461, {1, 1, 1, 2}, 2, {Scene("SCENE19_00_00")}, 1651},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    for (int i = 0; i < 4; ++i) S(1000 + i) = c.flags[i];
    S(408) = S(405) = c.branch;
    EXPECT_EQ(Step(c.position), c.calls);
    EXPECT_EQ(route.Position(), c.next);
  }
}

// With the global flag at 0, an ending sets it and goes to 1949 for the extra script, then 1950
// for the title, then rests at 1951. With the flag already 1, the same ending goes straight to
// 1950.
TEST_F(StoryRouteTest, EndingsPlayTheSecondRoundOnceThenGoToTheTitle) {
  for (int ending : {1602, 1722, 1731, 1754, 1809, 1891, 1902}) {
    SCOPED_TRACE(ending);
    G(GLOBAL_SECOND_ROUND) = 0;
    ASSERT_EQ(Step(ending).size(), 1u);
    EXPECT_EQ(G(GLOBAL_SECOND_ROUND), 1);
    EXPECT_EQ(route.Position(), 1949);
    EXPECT_EQ(Step(), Calls{Scene("second_round")});
    EXPECT_EQ(Step(), Calls{"title"});
    EXPECT_EQ(route.Position(), 1951);
    EXPECT_TRUE(Step().empty());
    ASSERT_EQ(Step(ending).size(), 1u);
    EXPECT_EQ(route.Position(), 1950) << "second time: the title at once";
  }
}

TEST_F(StoryRouteTest, SecondPlaythroughOpensTheExtraChoices) {
  struct Case {
    int position, secondRound;
    Calls calls;
    int next, s406;
  };
  const Case cases[] = {
      {701, 1, {Scene("SCENE10_02_00")}, 702, 0},
      {701, 0, {Scene("SCENE10_01_00")}, 730, 1},
      {801, 1, {Scene("SCENE12_02_00")}, 802, 0},
      {801, 0, {Scene("SCENE12_01_00")}, 830, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position * 10 + c.secondRound);
    G(GLOBAL_SECOND_ROUND) = c.secondRound;
    S(406) = 0;
    EXPECT_EQ(Step(c.position), c.calls);
    EXPECT_EQ(route.Position(), c.next);
    EXPECT_EQ(S(406), c.s406);
  }
}

// The three numbers after the script are passed through to the host, while the two battle values
// are written to slots by the row itself. The battle choice uses sub scene 11 with two images and
// four options, so its unanswered value is 4.
TEST_F(StoryRouteTest, BattleRowsSetValuesAndPassTheirChanges) {
  EXPECT_EQ(Step(1682), Calls{"battle " + CStoryRoute::ScriptFile("SCENE20_01_00") + " 0 0 0"});
  EXPECT_EQ(L(L_BATTLE_VALUE1), 405);
  EXPECT_EQ(L(L_BATTLE_VALUE2), 63);
  EXPECT_EQ(Step(1685), Calls{"battle " + CStoryRoute::ScriptFile("RPG_damage_00") + " 134 0 1"});
  EXPECT_EQ(Step(1718), Calls{"battle " + CStoryRoute::ScriptFile("RPG_damage_12") + " 999 0 1"});
  EXPECT_EQ(Step(1683), Calls{"sub 11"});
  EXPECT_EQ(live.LocalSystemString[STR_CHOICE_IMAGE], "obj\\rpg\\rpg001_001.bmp");
  EXPECT_EQ(live.LocalSystemString[STR_CHOICE_IMAGE2], "obj\\rpg\\rpg001_000.bmp");
  EXPECT_EQ(L(L_CHOICE_COUNT), 4);
  EXPECT_EQ(L(L_CHOICE_ANSWER), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(L(L_CHOICE_LABEL + i), i);
  L(L_CHOICE_ANSWER) = 1;
  Step(1698);
  EXPECT_EQ(L(L_SPECIAL_COMMAND), 1);
  EXPECT_EQ(route.Position(), 1701);
}

// Answer 3 with the command slot at 1 plays its script, clears the slot and goes back to 1708, so
// the next step asks the same choice again.
TEST_F(StoryRouteTest, SpecialCommandReturnsToTheSameChoice) {
  L(L_SPECIAL_COMMAND) = 1;
  EXPECT_EQ(Choose(1708, 3), Calls{"battle " + CStoryRoute::ScriptFile("RPG_cosmo") + " -5 0 1"});
  EXPECT_EQ(L(L_SPECIAL_COMMAND), 0);
  EXPECT_EQ(route.Position(), 1708);
  EXPECT_EQ(Step(), Calls{"sub 11"});
}

// Every case of the second battle does what the first battle's does, 169 positions higher.
TEST_F(StoryRouteTest, SecondBattleIsTheFirstRaisedBy169) {
  for (int position = 1683; position <= 1719; ++position) {
    // Answers 0 to 3 are the options and 4 is the unanswered value, so waiting rows are compared
    // too.
    for (int answer = 0; answer < 5; ++answer) {
      SCOPED_TRACE(position * 10 + answer);
      L(L_CHOICE_ANSWER) = answer;
      L(L_SPECIAL_COMMAND) = 1;
      const Calls first = Step(position);
      const int firstNext = route.Position(), firstSpecial = L(L_SPECIAL_COMMAND);
      // Both slots are set again because the first battle's step may have changed them, and the
      // two steps must start alike.
      L(L_CHOICE_ANSWER) = answer;
      L(L_SPECIAL_COMMAND) = 1;
      EXPECT_EQ(Step(position + 169), first);
      EXPECT_EQ(route.Position(), firstNext + 169);
      EXPECT_EQ(L(L_SPECIAL_COMMAND), firstSpecial);
    }
  }
  // The opening row does not follow the offset: it is 2200, not 1682 + 169 = 1851. It joins the
  // pattern at 1852, which is 1683 + 169.
  EXPECT_EQ(Step(2200), Calls{"battle " + CStoryRoute::ScriptFile("SCENE20_01_00") + " 0 0 0"});
  EXPECT_EQ(route.Position(), 1852);
  L(L_CHOICE_ANSWER) = 0;
  Step(1888);
  EXPECT_EQ(route.Position(), 1889);
}

// The hub at 5150 reads G(226) and G(227) and asks from 5160 for the first option alone, 5170 for
// the second alone or 5180 for both. With neither set it also uses 5170.
TEST_F(StoryRouteTest, ReplayHubsOfferOnlyTheOptionsEverTaken) {
  struct Case {
    int first, second;
    int position, count, label;
  };
  const Case cases[] = {{0, 0, 5170, 1, 1}, {0, 1, 5170, 1, 1}, {1, 0, 5160, 1, 0}, {1, 1, 5180, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first * 10 + c.second);
    G(226) = c.first;
    G(227) = c.second;
    EXPECT_EQ(Step(5002), Calls{Scene("SCENE03_00_00")});
    EXPECT_EQ(route.Position(), 5150);
    EXPECT_EQ(Step(), Calls{"sub 4"});
    EXPECT_EQ(route.Position(), c.position + 1);
    EXPECT_EQ(L(L_CHOICE_COUNT), c.count);
    EXPECT_EQ(L(L_CHOICE_LABEL), c.label);
    EXPECT_EQ(live.LocalSystemString[STR_CHOICE_IMAGE], "obj\\k001_001.bmp");
  }
  G(226) = 0;
  // An answer is the button's index, not its label: G(227) is still 1 from the last case, so the
  // single button has label 1 but answers 0.
  EXPECT_EQ(Choose(5150, 0), Calls{Scene("SCENE03_02_00")}) << "the only button is the second option";
  EXPECT_EQ(route.Position(), 9999);
}

// Position 9999 does not advance after its call. Position 10200 acts as position 0 does, or, when
// the title is skipped, as position 5 does, going directly to SCENE01_00_00 and then 10.
TEST_F(StoryRouteTest, ReplayEndAndRestart) {
  EXPECT_EQ(Step(9999), Calls{"replay end"});
  EXPECT_EQ(route.Position(), 9999);
  EXPECT_EQ(Step(10200), Calls{"talk scr\\se_00_00_00.txt"});
  EXPECT_EQ(route.Position(), 1);
  host.skipTitle = true;
  EXPECT_EQ(Step(10200), Calls{Scene("SCENE01_00_00")});
  EXPECT_EQ(route.Position(), 10);
}

}  // namespace
}  // namespace Velmora
