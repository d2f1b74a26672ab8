/*
 * Drives the story from a table that maps a position number to a row of cases. ExecuteStory looks
 * up the row at the current position, takes the first case whose test holds, makes its writes,
 * asks the host for a talk, battle or choice scene, and then sets the next position. Answers and
 * flags written by earlier rows decide which case a later row takes, so the row numbers and the
 * stored indices together form the story graph. The main story, its two battles and the replay
 * share one table, built at first use and constant afterwards.
 */
#include "game/scene/StoryRoute.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora {

namespace {

enum class Store { kS, kG, kL };  // scenario ints, global ints, system ints

// One assignment made when a case runs. kS and kL end up in the live game data, while kG goes to
// the config data, which is where the replay hubs and the second-round test read their flags.
struct Write {
  Store store;
  int index;
  int value;
};
Write S(int index, int value) { return {Store::kS, index, value}; }
Write G(int index, int value) { return {Store::kG, index, value}; }
Write L(int index, int value) { return {Store::kL, index, value}; }

enum class TestKind { kAlways, kEquals, kNotEquals, kAllCommonFirst };
struct Test {
  TestKind kind = TestKind::kAlways;
  Store store = Store::kL;
  int index = 0;
  int value = 0;
};

// kTalk and kBattle pass their name through ScriptFile, while kTalkFile hands it over as a
// complete path. kRestart and kHub start no scene; they set a position that is looked up at once.
enum class Action { kTalk, kTalkFile, kBattle, kChoice, kCommandChoice, kJumpTitle, kEndReplay, kRestart, kHub };

// The "then" of a case besides an absolute position.
constexpr int kPlusOne = -1;
// Negative like the other special values, so it cannot be mistaken for a row position and
// CopyShifted leaves it alone. _MoveOn turns it into 1949 or 1950.
constexpr int kEnding = -2;
constexpr int kStay = -3;

// One case of a row: its condition, its writes (made first), its action and the next position.
struct Case {
  Test test;
  Action action;
  std::string name;     // script, or choice image number
  int a = 0, b = 0, c = 0;  // battle changes and panel; choice options (b < 0: one option); hub flag
  std::vector<Write> writes;
  int next = kPlusOne;
};

using Row = std::vector<Case>;
using Table = std::unordered_map<int, Row>;

Case Talk(const char* name, int next = kPlusOne, std::vector<Write> writes = {}) {
  return {Test{}, Action::kTalk, name, 0, 0, 0, std::move(writes), next};
}
Case Battle(const char* name, int a, int b, int c, int next = kPlusOne, std::vector<Write> writes = {}) {
  return {Test{}, Action::kBattle, name, a, b, c, std::move(writes), next};
}
Case Plain(Action action, int next, const char* name = "", int a = 0) {
  return {Test{}, action, name, a, 0, 0, {}, next};
}
// Replaces the test of the case rather than adding to it, so wrapping a case twice keeps the outer
// test alone.
Case When(Test test, Case c) {
  c.test = test;
  return c;
}
// Matches the answer left in L_CHOICE_ANSWER by the choice that ran just before, so such a case
// belongs in the row right after a choice.
Case Result(int answer, Case c) { return When({TestKind::kEquals, Store::kL, L_CHOICE_ANSWER, answer}, std::move(c)); }
Case IfS(int index, int value, Case c) { return When({TestKind::kEquals, Store::kS, index, value}, std::move(c)); }

// The choice at `position` and its answer row at position + 1.
struct Option {
  const char* script;
  std::vector<Write> writes;
  // Because 0 means "not given", an option cannot name position 0 as its own next.
  int next = 0;  // 0: the pair's own next
};

class TableBuilder {
 public:
  // Appends to the row, and Choose takes the first case that holds. The order of the calls is
  // therefore the priority, and a case added behind an unconditional one at the same position is
  // never reached.
  void Add(int position, Case c) { m_Table[position].push_back(std::move(c)); }
  void Add(int position, std::vector<Case> cases) {
    for (Case& c : cases) Add(position, std::move(c));
  }
  // The next position is fixed at +1, so the caller must put the answer row at position + 1.
  // Leaving out the second option gives a choice with a single entry, as the replay hubs use.
  void Choice(int position, const char* image, int first, int second = -1) {
    Add(position, Case{Test{}, Action::kChoice, image, first, second, 0, {}, kPlusOne});
  }
  // Takes up two positions. ChoicePair(10, ..., 30) puts the question at 10 and both answers at
  // 11; answer 1 there writes S 400 = 2 and G 229 = 1, starts SCENE01_02_00 and goes on to 30.
  void ChoicePair(int position, const char* image, Option first, Option second, int next) {
    Choice(position, image, 0, 1);
    Add(position + 1, Result(0, Talk(first.script, first.next ? first.next : next, std::move(first.writes))));
    Add(position + 1, Result(1, Talk(second.script, second.next ? second.next : next, std::move(second.writes))));
  }
  void Ending(int position, const char* script) { Add(position, Talk(script, kEnding)); }
  // The rows of [first, last] again, every position they name raised by `shift`.
  void CopyShifted(int first, int last, int shift) {
    // Every position in the range must already have a row, since at() throws for a gap. Only
    // absolute targets are raised; +1 works unchanged in the copy. A target outside the range
    // would be shifted too, so the copied rows may leave the range only by +1 from the last one.
    for (int p = first; p <= last; ++p) {
      Row row = m_Table.at(p);
      for (Case& c : row)
        if (c.next >= 0) c.next += shift;
      m_Table[p + shift] = std::move(row);
    }
  }
  Table Take() { return std::move(m_Table); }

 private:
  Table m_Table;
};

// Scenes that split later store the answer first and test it in a separate row. For example, the
// choice at 10 sets S 400 to 1 or 2, and row 62 reads it to go on to 2510 or 2520. Both branches
// meet again at 290. A new value for such an index needs a matching case in the row that reads it,
// or the story finds no case and stays there.
void AddOpeningAndCommonRoute(TableBuilder& t) {
  static const char* const kOpening[] = {"scr\\se_00_00_00.txt", "scr\\se_00_00_01.txt", "scr\\se_00_00_02.txt",
                                         "scr\\se_00_00_03.txt", "scr\\se_00_00_04.txt"};
  // These names are complete paths without the VELM_ prefix, hence kTalkFile. Position 4 moves on
  // to 5, which is also where a restart begins when the title is skipped.
  for (int p = 0; p < 5; ++p) t.Add(p, Case{Test{}, Action::kTalkFile, kOpening[p], 0, 0, 0, {}, kPlusOne});
  t.Add(5, Talk("SCENE01_00_00", 10, {G(GLOBAL_PROLOGUE_SEEN, 1)}));
  t.ChoicePair(10, "000", {"SCENE01_01_00", {S(400, 1), G(228, 1)}}, {"SCENE01_02_00", {S(400, 2), G(229, 1)}}, 30);
  t.Add(30, Talk("SCENE01_03_00"));
  t.Add(31, Talk("SCENE02_00_00"));
  t.Add(32, Talk("SCENE03_00_00", 2500));
  // S 1000 to 1003 record the four choices that kAllCommonFirst tests. The second answer writes 0
  // rather than nothing, so a 1 from an earlier pass cannot survive. The other three are set at
  // 2510 or 2520, 361 or 2540, and 905 or 2550.
  t.ChoicePair(2500, "001", {"SCENE03_01_00", {S(1000, 1), G(226, 1)}}, {"SCENE03_02_00", {S(1000, 0), G(227, 1)}}, 60);
  t.Add(60, Talk("SCENE03_03_00"));
  t.Add(61, Talk("SCENE03_03_01_SCENE_EX01"));
  t.Add(62, {IfS(400, 1, Talk("SCENE04_00_00", 2510)), IfS(400, 2, Talk("SCENE05_00_00", 2520))});
  t.ChoicePair(2510, "002", {"SCENE04_01_00", {S(1001, 1), G(204, 1)}}, {"SCENE04_02_00", {S(1001, 0), G(205, 1)}}, 130);
  t.Add(130, Talk("SCENE04_03_00"));
  t.ChoicePair(131, "004", {"SCENE04_04_00", {S(401, 1)}}, {"SCENE04_05_00", {S(401, 2)}}, 170);
  t.Add(170, Talk("SCENE04_06_00", 290));
  t.ChoicePair(2520, "003", {"SCENE05_01_00", {S(1001, 1), G(206, 1)}}, {"SCENE05_02_00", {S(1001, 0), G(207, 1)}}, 230);
  t.Add(230, Talk("SCENE05_03_00"));
  t.ChoicePair(231, "004", {"SCENE05_04_00", {S(401, 1)}}, {"SCENE05_05_00", {S(401, 2)}}, 270);
  t.Add(270, Talk("SCENE05_06_00", 290));
  t.Add(290, Talk("SCENE05_06_01_SCENE_EX02"));
  t.Add(291, {IfS(401, 1, Talk("SCENE06_00_00", 301)), IfS(401, 2, Talk("SCENE07_00_00", 401))});
  t.ChoicePair(301, "005", {"SCENE06_01_00", {S(402, 1)}}, {"SCENE06_02_00", {S(402, 2)}}, 330);
  t.Add(330, Talk("SCENE06_03_00", 2530));
  t.ChoicePair(2530, "021", {"SCENE06_04_00", {G(208, 1)}}, {"SCENE06_05_00", {G(209, 1)}}, 360);
  t.Add(360, Talk("SCENE06_06_00"));
  t.ChoicePair(361, "006", {"SCENE06_07_00", {S(1002, 1), G(210, 1)}}, {"SCENE06_08_00", {S(1002, 0), G(211, 1)}}, 363);
  t.Add(363, Talk("SCENE06_09_00"));
  t.Add(364, {IfS(402, 1, Talk("SCENE08_00_00", 501)), IfS(402, 2, Talk("SCENE10_00_00", 701))});
  t.ChoicePair(401, "014", {"SCENE07_01_00", {S(403, 1)}}, {"SCENE07_02_00", {S(403, 2)}}, 430);
  t.Add(430, Talk("SCENE07_03_00", 2540));
  t.ChoicePair(2540, "006", {"SCENE07_04_00", {S(1002, 1), G(212, 1)}}, {"SCENE07_05_00", {S(1002, 0), G(213, 1)}}, 460);
  t.Add(460, Talk("SCENE07_06_00"));
  t.Add(461, {IfS(403, 1, Talk("SCENE12_00_00", 801)), IfS(403, 2, Talk("SCENE14_00_00", 1001))});
  t.ChoicePair(501, "007", {"SCENE08_01_00", {S(404, 1), G(214, 1)}}, {"SCENE08_02_00", {S(404, 2), G(215, 1)}}, 530);
  t.Add(530, Talk("SCENE08_03_00"));
  t.Add(531, {IfS(404, 1, Talk("SCENE09_00_00", 601)), IfS(404, 2, Talk("SCENE11_00_00", 1401))});
  t.ChoicePair(601, "009", {"SCENE09_01_00", {S(405, 1)}}, {"SCENE09_02_00", {S(405, 2)}}, 630);
  t.Add(630, Talk("SCENE09_03_00"));
  t.Add(631, {IfS(405, 1, Talk("SCENE16_00_00", 1601)), IfS(405, 2, Talk("SCENE19_00_00", 1651))});
}

// Rows 701 and 801: after the first ending they lead to the extra choice that follows them.
void AddSecondRoundBranch(TableBuilder& t, int position, const char* secondRound, const char* firstRound,
                          int next) {
  // In the second round the talk moves to the next row, where the choice sets S 406. In the first
  // round that choice is skipped, so the case writes S 406 = 1 itself; otherwise row 731 or 831
  // would have no fresh value to branch on. From 701 the first round thus runs 730, 731, 1401.
  t.Add(position, {When({TestKind::kEquals, Store::kG, GLOBAL_SECOND_ROUND, 1}, Talk(secondRound)),
                   When({TestKind::kNotEquals, Store::kG, GLOBAL_SECOND_ROUND, 1}, Talk(firstRound, next, {S(406, 1)}))});
}

void AddBranchRoutes(TableBuilder& t) {
  AddSecondRoundBranch(t, 701, "SCENE10_02_00", "SCENE10_01_00", 730);
  t.ChoicePair(702, "008", {"SCENE10_03_00", {S(406, 1)}}, {"SCENE10_04_00", {S(406, 2)}}, 730);
  t.Add(730, Talk("SCENE10_05_00"));
  t.Add(731, {IfS(406, 1, Talk("SCENE11_01_00", 1401)), IfS(406, 2, Talk("SCENE33_00_00", 1751))});
  AddSecondRoundBranch(t, 801, "SCENE12_02_00", "SCENE12_01_00", 830);
  t.ChoicePair(802, "015", {"SCENE12_03_00", {S(406, 1)}}, {"SCENE12_04_00", {S(406, 2)}}, 830);
  t.Add(830, Talk("SCENE12_05_00"));
  t.Add(831, {IfS(406, 1, Talk("SCENE13_00_00", 901)), IfS(406, 2, Talk("SCENE33_00_00", 1751))});
  // Both options carry their own next, 1800 and 905, so the pair's 0 is not used.
  t.ChoicePair(901, "017", {"SCENE13_01_00", {}, 1800}, {"SCENE13_02_00", {}, 905}, 0);
  t.ChoicePair(905, "018", {"SCENE13_03_00", {S(1003, 1), G(220, 1)}}, {"SCENE13_04_00", {S(1003, 0), G(221, 1)}}, 930);
  t.Add(930, Talk("SCENE13_05_00"));
  t.ChoicePair(931, "019", {"SCENE13_06_00", {S(408, 1)}}, {"SCENE13_07_00", {S(408, 2)}}, 960);
  t.Add(960, Talk("SCENE13_08_00"));
  // Must stand first in its rows: the choice just before has set S 408 or S 405, so one of the
  // other cases would hold as well and win if it came earlier.
  const Case trueRoute = When({TestKind::kAllCommonFirst}, Talk("SCENE30_00_00", 1730));
  t.Add(961, {trueRoute, IfS(408, 1, Talk("SCENE23_00_00", 1851)), IfS(408, 2, Talk("SCENE27_00_00", 1901))});
  t.ChoicePair(1001, "016", {"SCENE14_01_00", {S(407, 1), G(222, 1)}}, {"SCENE14_02_00", {S(407, 2), G(223, 1)}}, 1030);
  t.Add(1030, Talk("SCENE14_03_00"));
  t.Add(1031, {IfS(407, 1, Talk("SCENE13_00_00", 901)), IfS(407, 2, Talk("SCENE15_00_00", 1501))});
  t.Add(1401, Talk("SCENE11_02_00"));
  t.ChoicePair(1402, "010", {"SCENE11_03_00", {G(216, 1)}}, {"SCENE11_04_00", {G(217, 1)}}, 1406);
  t.Add(1406, Talk("SCENE11_05_00", 2550));
  t.ChoicePair(2550, "011", {"SCENE11_06_00", {S(1003, 1), G(218, 1)}}, {"SCENE11_07_00", {S(1003, 0), G(219, 1)}}, 1430);
  t.Add(1430, Talk("SCENE11_08_00"));
  t.ChoicePair(1431, "012", {"SCENE11_09_00", {S(405, 1)}}, {"SCENE11_10_00", {S(405, 2)}}, 1460);
  t.Add(1460, Talk("SCENE11_11_00"));
  t.Add(1461, {trueRoute, IfS(405, 1, Talk("SCENE16_00_00", 1601)), IfS(405, 2, Talk("SCENE19_00_00", 1651))});
  t.ChoicePair(1501, "020", {"SCENE15_01_00", {S(408, 1)}}, {"SCENE15_02_00", {S(408, 2)}}, 1530);
  t.Add(1530, Talk("SCENE15_03_00"));
  t.Add(1531, {IfS(408, 1, Talk("SCENE23_00_00", 1851)), IfS(408, 2, Talk("SCENE27_00_00", 1901))});
  t.Add(1601, Talk("SCENE17_00_00"));
  t.Ending(1602, "SCENE18_00_00");
  t.ChoicePair(1651, "013", {"SCENE19_01_00", {G(224, 1)}}, {"SCENE19_02_00", {G(225, 1)}}, 1680);
  t.Add(1680, Talk("SCENE19_03_00"));
  t.Add(1681, Talk("SCENE20_00_00"));
  // The starting values are written before the battle scene is requested. Both battles open with
  // them, so the second does not inherit what the first left.
  const std::vector<Write> battleStart = {L(L_BATTLE_VALUE1, 405), L(L_BATTLE_VALUE2, 63)};
  t.Add(1682, Battle("SCENE20_01_00", 0, 0, 0, kPlusOne, battleStart));
  t.Add(1720, Talk("SCENE20_01_01"));
  t.Add(1721, Talk("SCENE21_00_00"));
  t.Ending(1722, "SCENE22_00_00");
  t.Add(1730, Talk("SCENE31_00_00"));
  t.Ending(1731, "SCENE32_00_00");
  t.Add(1751, Talk("SCENE34_00_00"));
  t.Add(1752, Talk("SCENE35_00_00"));
  t.Add(1753, Talk("SCENE36_00_00"));
  t.Ending(1754, "SCENE37_00_00");
  t.Add(1800, Talk("SCENE38_00_00"));
  t.ChoicePair(1801, "022", {"SCENE38_01_00", {G(230, 1)}}, {"SCENE38_02_00", {G(231, 1)}}, 1803);
  static const char* const kEpilogue[] = {"SCENE38_03_00", "SCENE39_00_00", "SCENE40_00_00",
                                          "SCENE40_01_00", "SCENE40_02_00", "SCENE41_00_00"};
  for (int i = 0; i < 6; ++i) t.Add(1803 + i, Talk(kEpilogue[i]));
  t.Ending(1809, "SCENE42_00_00");
  t.Add(1851, Talk("SCENE24_00_00", 2200));
  // The opening of the second battle sits at 2200 because 1852, right after 1851, is already the
  // first row of the copied battle. It jumps back to 1852, the copy of 1683.
  t.Add(2200, Battle("SCENE20_01_00", 0, 0, 0, 1852, battleStart));
  t.Add(1889, Talk("SCENE24_01_00"));
  t.Add(1890, Talk("SCENE25_00_00"));
  t.Ending(1891, "SCENE26_00_00");
  t.Add(1901, Talk("SCENE28_00_00"));
  t.Ending(1902, "SCENE29_00_00");
  // Played once, after the first ending, and then falls through to 1950, which jumps to the title.
  // Later endings enter at 1950 directly.
  t.Add(1949, Talk("second_round"));
  t.Add(1950, Plain(Action::kJumpTitle, kPlusOne));
}

// The first battle, 1683-1719, and the second as its copy 169 positions higher.
void AddBattles(TableBuilder& t) {
  auto command = [&](int position) { t.Add(position, Plain(Action::kCommandChoice, kPlusOne)); };
  auto hit = [](const char* name, int next = kPlusOne) { return Battle(name, 0, 0, 1, next); };
  command(1683);
  // The three answers take paths of different length that meet at the next command choice, 1697.
  // Answer 1, for instance, runs 1687 with a change of 21, 1688, 1691, 1692 with a change of 108,
  // and 1693.
  t.Add(1684, {Result(0, hit("RPG_tatakau_00", 1685)), Result(1, hit("RPG_mamoru_00", 1687)),
               Result(2, hit("RPG_nigeru_00", 1689))});
  t.Add(1685, Battle("RPG_damage_00", 134, 0, 1));
  t.Add(1686, hit("RPG_tatakau_01", 1697));
  t.Add(1687, Battle("RPG_damage_01", 21, 0, 1));
  t.Add(1688, hit("RPG_mamoru_01", 1691));
  t.Add(1689, Battle("RPG_damage_03", 37, 0, 1));
  t.Add(1690, hit("RPG_nigeru_01", 1694));
  t.Add(1691, hit("RPG_mamoru_02"));
  t.Add(1692, Battle("RPG_damage_02", 108, 0, 1));
  t.Add(1693, hit("RPG_mamoru_03", 1697));
  t.Add(1694, hit("RPG_nigeru_02"));
  t.Add(1695, Battle("RPG_damage_04", 112, 0, 1));
  t.Add(1696, hit("RPG_nigeru_03", 1697));
  command(1697);
  const std::vector<Write> special = {L(L_SPECIAL_COMMAND, 1)};
  // Each of the three cases sets L_SPECIAL_COMMAND before the choice at 1708. Answer 3 in row 1709
  // clears it again and returns to 1708, so the player still has to choose one of the other
  // commands to move on.
  t.Add(1698, {Result(0, Battle("RPG_tatakau_02", 0, 0, 1, 1699, special)),
               Result(1, Battle("RPG_mamoru_04", 0, 0, 1, 1701, special)),
               Result(2, Battle("RPG_nigeru_04", 0, 0, 1, 1703, special))});
  t.Add(1699, Battle("RPG_damage_05", 54, 0, 1));
  t.Add(1700, hit("RPG_tatakau_03", 1705));
  t.Add(1701, Battle("RPG_damage_07", 171, 0, 1));
  t.Add(1702, hit("RPG_mamoru_05", 1708));
  t.Add(1703, Battle("RPG_damage_08", 207, 0, 1));
  t.Add(1704, hit("RPG_nigeru_05", 1708));
  t.Add(1705, hit("RPG_tatakau_04"));
  t.Add(1706, Battle("RPG_damage_06", 148, 0, 1));
  t.Add(1707, hit("RPG_tatakau_05", 1708));
  command(1708);
  t.Add(1709, {Result(0, hit("RPG_tatakau_06", 1710)), Result(1, hit("RPG_mamoru_06", 1714)),
               Result(2, hit("RPG_nigeru_06", 1712)),
               Result(3, Battle("RPG_cosmo", -5, 0, 1, 1708, {L(L_SPECIAL_COMMAND, 0)}))});
  t.Add(1710, Battle("RPG_damage_09", 0, 81, 1));
  t.Add(1711, hit("RPG_tatakau_07", 1714));
  t.Add(1712, Battle("RPG_damage_10", 0, 103, 1));
  t.Add(1713, hit("RPG_nigeru_07", 1714));
  t.Add(1714, hit("RPG_tatakau_08"));
  t.Add(1715, Battle("RPG_damage_11", 48, 0, 1));
  t.Add(1716, hit("RPG_tatakau_09"));
  t.Add(1717, hit("RPG_tatakau_10"));
  t.Add(1718, Battle("RPG_damage_12", 999, 0, 1));
  t.Add(1719, hit("RPG_tatakau_11"));
  // Must come after all rows of the first battle are added. The copy fills 1852 to 1888: the loop
  // back to 1708 becomes 1877, and the +1 of the last row leads to 1889, just as 1719 leads to
  // 1720.
  t.CopyShifted(1683, 1719, 169);
}

struct ReplayEntry {
  int position;
  const char* script;
  int next;
};
// Each row plays one script and then ends the replay at 9999, goes to a hub, or goes to another
// entry. Some rows are continuations after a hub: 5005 plays SCENE06_03_00, hub 5300 replays its
// choice, 5332 plays SCENE06_06_00, and hub 5350 follows.
constexpr ReplayEntry kReplayEntries[] = {
    {5000, "SCENE01_00_00", 9999}, {5001, "SCENE02_00_00", 9999}, {5002, "SCENE03_00_00", 5150},
    {5003, "SCENE04_00_00", 5200}, {5004, "SCENE05_00_00", 5250}, {5005, "SCENE06_03_00", 5300},
    {5006, "SCENE07_03_00", 5400}, {5007, "SCENE08_00_00", 5450}, {5008, "SCENE09_00_00", 9999},
    {5009, "SCENE10_00_00", 9999}, {5010, "SCENE11_02_00", 5500}, {5011, "SCENE11_05_00", 5550},
    {5012, "SCENE12_00_00", 9999}, {5013, "SCENE13_02_00", 5600}, {5014, "SCENE14_00_00", 5650},
    {5015, "SCENE15_00_00", 9999}, {5016, "SCENE16_00_00", 9999}, {5017, "SCENE17_00_00", 9999},
    {5018, "SCENE18_00_00", 9999}, {5019, "SCENE19_00_00", 5700}, {5020, "SCENE20_01_01", 9999},
    {5021, "SCENE21_00_00", 9999}, {5022, "SCENE22_00_00", 9999}, {5023, "SCENE23_00_00", 9999},
    {5024, "SCENE24_01_00", 9999}, {5025, "SCENE25_00_00", 9999}, {5026, "SCENE26_00_00", 9999},
    {5027, "SCENE27_00_00", 9999}, {5028, "SCENE28_00_00", 9999}, {5029, "SCENE29_00_00", 9999},
    {5030, "SCENE30_00_00", 9999}, {5031, "SCENE31_00_00", 9999}, {5032, "SCENE32_00_00", 9999},
    {6000, "SCENE38_00_00", 6100}, {6001, "SCENE39_00_00", 9999}, {6002, "SCENE40_00_00", 6010},
    {6010, "SCENE40_01_00", 6011}, {6011, "SCENE40_02_00", 9999}, {7000, "SCENE33_00_00", 9999},
    {7001, "SCENE34_00_00", 9999}, {7002, "SCENE35_00_00", 9999}, {7003, "SCENE36_00_00", 9999},
    {7004, "SCENE37_00_00", 9999}, {7005, "SCENE42_00_00", 9999}, {5332, "SCENE06_06_00", 5350},
    {5682, "SCENE14_03_00", 9999}, {6132, "SCENE38_03_00", 9999},
};

// A replay hub replays a choice with only the options that were ever taken.
struct ReplayHub {
  int base;
  // Index of the first of two neighbouring globals, one for each option. The story's answer rows
  // write them, so the numbers must agree: hub 5150 uses 226 and 227, which the choice at 2500
  // sets.
  int flag;
  const char* image;
  const char* first;
  const char* second;
  int next;
};
constexpr ReplayHub kReplayHubs[] = {
    {5150, 226, "001", "SCENE03_01_00", "SCENE03_02_00", 9999},
    {5200, 204, "002", "SCENE04_01_00", "SCENE04_02_00", 9999},
    {5250, 206, "003", "SCENE05_01_00", "SCENE05_02_00", 9999},
    {5300, 208, "021", "SCENE06_04_00", "SCENE06_05_00", 5332},
    {5350, 210, "006", "SCENE06_07_00", "SCENE06_08_00", 9999},
    {5400, 212, "006", "SCENE07_04_00", "SCENE07_05_00", 9999},
    {5450, 214, "007", "SCENE08_01_00", "SCENE08_02_00", 9999},
    {5500, 216, "010", "SCENE11_03_00", "SCENE11_04_00", 9999},
    {5550, 218, "011", "SCENE11_06_00", "SCENE11_07_00", 9999},
    {5600, 220, "018", "SCENE13_03_00", "SCENE13_04_00", 9999},
    {5650, 222, "016", "SCENE14_01_00", "SCENE14_02_00", 5682},
    {5700, 224, "013", "SCENE19_01_00", "SCENE19_02_00", 9999},
    {6100, 230, "022", "SCENE38_01_00", "SCENE38_02_00", 6132},
};

void AddReplay(TableBuilder& t) {
  for (const ReplayEntry& entry : kReplayEntries) t.Add(entry.position, Talk(entry.script, entry.next));
  for (const ReplayHub& hub : kReplayHubs) {
    // The offsets 10, 20 and 30 are the ones BranchStory adds, so both places must change
    // together. Each variant uses two positions, and a hub therefore occupies positions up to base
    // + 31; the next base or entry must lie beyond that.
    t.Add(hub.base, Plain(Action::kHub, kStay, "", hub.flag));
    t.Choice(hub.base + 10, hub.image, 0);
    // Unconditional, because a choice with one entry has nothing to tell apart; the value of the
    // answer is not looked at.
    t.Add(hub.base + 11, Talk(hub.first, hub.next));
    t.Choice(hub.base + 20, hub.image, 1);
    t.Add(hub.base + 21, Talk(hub.second, hub.next));
    t.ChoicePair(hub.base + 30, hub.image, {hub.first, {}}, {hub.second, {}}, hub.next);
  }
  t.Add(9999, Plain(Action::kEndReplay, kStay));
  t.Add(10200, Plain(Action::kRestart, kStay));
}

const Table& RouteTable() {
  // Built once, on the first call, and never changed afterwards, so the row and case pointers
  // handed out by FindRow and Choose stay valid.
  static const Table table = [] {
    TableBuilder t;
    AddOpeningAndCommonRoute(t);
    AddBranchRoutes(t);
    AddBattles(t);
    AddReplay(t);
    return t.Take();
  }();
  return table;
}

const Row* FindRow(int position) {
  const Table& table = RouteTable();
  auto found = table.find(position);
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace

std::string CStoryRoute::ScriptFile(const std::string& name) { return "scr\\VELM_" + name + ".txt"; }

bool CStoryRoute::HasRow(int position) { return FindRow(position) != nullptr; }

std::vector<std::string> CStoryRoute::ScriptFiles() {
  std::vector<std::string> files;
  for (const auto& [position, row] : RouteTable())
    for (const Case& c : row) {
      if (c.action == Action::kTalk || c.action == Action::kBattle) files.push_back(ScriptFile(c.name));
      if (c.action == Action::kTalkFile) files.push_back(c.name);
    }
  // The table has no order and many scripts occur in both the story and the replay. unique drops
  // only neighbouring duplicates, so the sort must come first; it also makes the result the same
  // each time.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

void CStoryRoute::BranchStory(int flagIndex, int base) {
  const auto& global = m_Config.GlobalData;
  // Two flags are read, so the one after flagIndex must exist too. A bad index leaves the position
  // as it was.
  if (flagIndex < 0 || flagIndex + 1 >= int(global.size())) return;
  // The second flag matters only when the first is 1. For base 5150 and flag 226: both set gives
  // 5180, 226 alone gives 5160, and 226 not set gives 5170.
  if (global[size_t(flagIndex)] != 1) {
    SetStory(base + 20);
  } else {
    SetStory(global[size_t(flagIndex) + 1] == 1 ? base + 30 : base + 10);
  }
}

namespace {

// Runs a case against the story state; false when the position must be looked up again.
class CaseRunner {
 public:
  CaseRunner(CStoryRoute& route, IStoryRouteHost& host, VostGameSDK4th::GameLibrary::CGameData& live,
             VostGameSDK4th::GameLibrary::CConfigData& config)
      : m_Route(route), m_Host(host), m_Live(live), m_Config(config) {}

  // Returns a reference, so the same lookup serves tests and writes. The index is not checked
  // here; those in the table must lie within the arrays.
  int& Value(Store store, int index) {
    switch (store) {
      case Store::kS: return m_Live.LocalSenarioData[size_t(index)];
      case Store::kG: return m_Config.GlobalData[size_t(index)];
      case Store::kL: break;
    }
    return m_Live.LocalSystemData[size_t(index)];
  }

  bool Holds(const Test& test) {
    switch (test.kind) {
      case TestKind::kAlways: return true;
      case TestKind::kEquals: return Value(test.store, test.index) == test.value;
      case TestKind::kNotEquals: return Value(test.store, test.index) != test.value;
      case TestKind::kAllCommonFirst: break;
    }
    for (int i = 1000; i <= 1003; ++i)
      if (Value(Store::kS, i) != 1) return false;
    return true;
  }

  // Returns null when no case holds, for example when a choice has no matching answer yet.
  // ExecuteStory then returns without moving, and the same row is tried again at the next call.
  const Case* Choose(const Row& row) {
    for (const Case& c : row)
      if (Holds(c.test)) return &c;
    return nullptr;
  }

  bool Run(const Case& c) {
    // Done before the action, so the host finds the new values when it starts the scene.
    for (const Write& w : c.writes) Value(w.store, w.index) = w.value;
    switch (c.action) {
      case Action::kTalk: m_Host.StartTalkScene(CStoryRoute::ScriptFile(c.name)); break;
      case Action::kTalkFile: m_Host.StartTalkScene(c.name); break;
      case Action::kBattle: m_Host.StartRPGTalkScene(CStoryRoute::ScriptFile(c.name), c.a, c.b, c.c); break;
      case Action::kChoice: _AskChoice(c); break;
      case Action::kCommandChoice: _AskCommand(); break;
      case Action::kJumpTitle: m_Host.JumpToTitle(); break;
      case Action::kEndReplay: m_Host._LoadPlayViewData(); break;
      case Action::kRestart: m_Route.SetStory(m_Host.IsSkipTitle() ? 5 : 0); return false;
      // A hub's own position is its base. Returning here skips _MoveOn, which keeps the position
      // BranchStory has just set.
      case Action::kHub: m_Route.BranchStory(c.a, m_Route.Position()); return false;
    }
    // The position moves on as soon as the scene is requested, without waiting for its result.
    // After a choice it already names the answer row, which the next ExecuteStory evaluates.
    _MoveOn(c.next);
    return true;
  }

 private:
  void _AskChoice(const Case& c) {
    auto& l = m_Live.LocalSystemData;
    m_Live.LocalSystemString[STR_CHOICE_IMAGE] = std::string("obj\\k001_") + c.name + ".bmp";
    l[L_CHOICE_COUNT] = c.b < 0 ? 1 : 2;
    // Neither 0 nor 1, so no answer case holds until a real answer is stored. The command choice
    // does the same with 4, one past its last answer.
    l[L_CHOICE_ANSWER] = 2;
    // The label keeps the option's number in the image apart from its place in the list: a hub
    // offering only the second option has a count of 1 and label 1.
    l[L_CHOICE_LABEL] = c.a;
    if (c.b >= 0) l[L_CHOICE_LABEL + 1] = c.b;
    m_Host.ChangeSubScene(SUB_SCENE_SELECTION);
  }
  void _AskCommand() {
    auto& l = m_Live.LocalSystemData;
    m_Live.LocalSystemString[STR_CHOICE_IMAGE] = "obj\\rpg\\rpg001_001.bmp";
    m_Live.LocalSystemString[STR_CHOICE_IMAGE2] = "obj\\rpg\\rpg001_000.bmp";
    l[L_CHOICE_COUNT] = 4;
    l[L_CHOICE_ANSWER] = 4;
    for (int i = 0; i < 4; ++i) l[size_t(L_CHOICE_LABEL + i)] = i;
    m_Host.ChangeSubScene(SUB_SCENE_RPG_SELECTION);
  }
  void _MoveOn(int next) {
    if (next == kPlusOne) {
      m_Route.NextStory();
    } else if (next == kEnding) {
      int& secondRound = Value(Store::kG, GLOBAL_SECOND_ROUND);
      // Read before the flag is overwritten, as it decides between 1949 and 1950. The flag is set
      // here, when the ending's script is requested, and from then on rows 701 and 801 take their
      // second-round case.
      const bool first = secondRound == 0;
      if (first) secondRound = 1;
      m_Route.SetStory(first ? 1949 : 1950);
    } else if (next != kStay) {
      m_Route.SetStory(next);
    }
  }

  CStoryRoute& m_Route;
  IStoryRouteHost& m_Host;
  VostGameSDK4th::GameLibrary::CGameData& m_Live;
  VostGameSDK4th::GameLibrary::CConfigData& m_Config;
};

}  // namespace

void CStoryRoute::ExecuteStory() {
  CaseRunner runner(*this, m_Host, m_Live, m_Config);
  // A hub or the restart only sets a position: the row there runs in the same step.
  for (int lookups = 0; lookups < 2; ++lookups) {
    const Row* row = FindRow(Position());
    const Case* chosen = row ? runner.Choose(*row) : nullptr;
    // Ends the step when a scene was started or no case holds. Two lookups are enough because hubs
    // and the restart lead to rows that start a scene; the limit also stops a hub that could not
    // move from looping forever.
    if (!chosen || runner.Run(*chosen)) return;
  }
}

}  // namespace Velmora
