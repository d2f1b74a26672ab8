// The extras the demo lists (the music room's tracks, the replay list's scenes) against what its
// routes play: every track is heard and every replay scene read to its end on some route, so a
// player fills them by playing, and the lists cannot drift away from the scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/menu/PlayViewList.h"
#include "game/scene/StoryRoute.h"
#include "platform/win32/kernel/FileApi.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkCommandCode.h"
#include "tools/common/WholeFile.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataRunFixture.h"

namespace {

namespace fs = std::filesystem;
using VostGameSDK4th::GameLibrary::CConfigData;
using VostGameSDK4th::GameLibrary::CGameData;
using Velmora::CStoryRoute;

// Marked heard by the game itself, not by a script: the title's music, at every start.
const char* const kHeardOutsideScripts[] = {"bgm\\M01.ogg"};
constexpr int kSecondRound = 50;  // the global flag of a finished first playthrough

// What the route asks of its story scene in one step.
class StepHost : public Velmora::IStoryRouteHost {
 public:
  void StartTalkScene(const std::string& script) override { played.push_back(script); }
  void StartRPGTalkScene(const std::string& script, int, int, int) override { played.push_back(script); }
  void ChangeSubScene(int kind) override { asked = kind; }
  void JumpToTitle() override { ended = true; }
  void _LoadPlayViewData() override { ended = true; }
  bool IsSkipTitle() const override { return false; }
  void Clear() {
    played.clear();
    asked = Velmora::SUB_SCENE_NONE;
    ended = false;
  }
  std::vector<std::string> played;
  int asked = Velmora::SUB_SCENE_NONE;
  bool ended = false;
};

// What the route's rows read of a play: the position, the branch flags S[400..408], the flags of
// the four first answers S[1000..1003] and the special command's flag.
struct RouteState {
  int32_t position = 0;
  std::array<int32_t, 9> branches{};
  std::array<int32_t, 4> firstAnswers{};
  int32_t special = 0;
  auto operator<=>(const RouteState&) const = default;
};

// Plays every answer of every choice from a new game: the scripts the route starts, each once.
class RouteWalker {
 public:
  // `secondRound`: the flag of a finished first playthrough, which opens the extra choices.
  std::set<std::string> PlayEveryRoute(bool secondRound) {
    std::set<std::string> played;
    std::set<std::pair<RouteState, int>> seen;
    std::vector<std::pair<RouteState, int>> pending{{RouteState{}, kNoAnswer}};
    while (!pending.empty()) {
      const auto [state, answer] = pending.back();
      pending.pop_back();
      if (!seen.insert({state, answer}).second) continue;
      m_Config.GlobalData[kSecondRound] = secondRound ? 1 : 0;
      const RouteState next = Step(state, answer);
      played.insert(m_Host.played.begin(), m_Host.played.end());
      if (m_Host.ended) continue;
      if (m_Host.asked == Velmora::SUB_SCENE_SELECTION || m_Host.asked == Velmora::SUB_SCENE_RPG_SELECTION) {
        for (int offered : Answers()) pending.push_back({next, offered});
        continue;
      }
      EXPECT_FALSE(m_Host.played.empty() && next == state) << "the route stops at " << state.position;
      if (next != state || !m_Host.played.empty()) pending.push_back({next, kNoAnswer});
    }
    return played;
  }

 private:
  static constexpr int kNoAnswer = -1, kSpecialCommand = 3;

  RouteState Step(const RouteState& state, int answer) {
    Load(state);
    if (answer != kNoAnswer) L(Velmora::L_CHOICE_ANSWER) = answer;
    m_Host.Clear();
    m_Route.ExecuteStory();
    return Read();
  }
  // The answers the choice just asked offers: its options, and the special command of a battle
  // only while its flag is set.
  std::vector<int> Answers() {
    std::vector<int> answers;
    if (m_Host.asked == Velmora::SUB_SCENE_SELECTION) {
      for (int i = 0; i < L(Velmora::L_CHOICE_COUNT); ++i) answers.push_back(i);
    } else {
      for (int i = 0; i < kSpecialCommand; ++i) answers.push_back(i);
      if (L(Velmora::L_SPECIAL_COMMAND) == 1) answers.push_back(kSpecialCommand);
    }
    return answers;
  }
  void Load(const RouteState& state) {
    L(Velmora::L_STORY_POSITION) = state.position;
    for (size_t i = 0; i < state.branches.size(); ++i) m_Live.LocalSenarioData[400 + i] = state.branches[i];
    for (size_t i = 0; i < state.firstAnswers.size(); ++i) m_Live.LocalSenarioData[1000 + i] = state.firstAnswers[i];
    L(Velmora::L_SPECIAL_COMMAND) = state.special;
  }
  RouteState Read() {
    RouteState state;
    state.position = L(Velmora::L_STORY_POSITION);
    for (size_t i = 0; i < state.branches.size(); ++i) state.branches[i] = m_Live.LocalSenarioData[400 + i];
    for (size_t i = 0; i < state.firstAnswers.size(); ++i) state.firstAnswers[i] = m_Live.LocalSenarioData[1000 + i];
    state.special = L(Velmora::L_SPECIAL_COMMAND);
    return state;
  }
  int32_t& L(int i) { return m_Live.LocalSystemData[size_t(i)]; }

  StepHost m_Host;
  CGameData m_Live;
  CConfigData m_Config;
  CStoryRoute m_Route{m_Host, m_Live, m_Config};
};

// The music and sounds a compiled script plays, each of which the music room marks heard.
std::vector<std::string> SoundsOf(const std::string& bytes) {
  using namespace VostGameSDK4th::GameLibrary;
  int playBgm = 0, playSe = 0;
  EXPECT_TRUE(FindTalkCommandCode("PlayBGM", playBgm) && FindTalkCommandCode("PlaySE", playSe));
  std::vector<ScriptCommand> records;
  EXPECT_TRUE(ReadCompiledScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records));
  std::vector<std::string> sounds;
  for (const ScriptCommand& record : records)
    if (record.code == playBgm || record.code == playSe) sounds.push_back(record.strArgs[0]);
  return sounds;
}

// The game's lists as the game reads them, from the data folder as its current folder.
class DataFolderAsCurrent {
 public:
  explicit DataFolderAsCurrent(const fs::path& data) {
    GetCurrentDirectoryA(MAX_PATH, m_Saved);
    m_Entered = SetCurrentDirectoryA(data.string().c_str());
  }
  ~DataFolderAsCurrent() { SetCurrentDirectoryA(m_Saved); }
  DataFolderAsCurrent(const DataFolderAsCurrent&) = delete;
  DataFolderAsCurrent& operator=(const DataFolderAsCurrent&) = delete;
  bool Entered() const { return m_Entered; }

 private:
  char m_Saved[MAX_PATH] = {};
  bool m_Entered = false;
};

TEST_F(DemoDataRunTest, EveryTrackAndReplaySceneOfTheExtrasIsReachedOnTheRoutes) {
  const fs::path data = s_Folder / "data";
  RouteWalker walker;
  std::set<std::string> played = walker.PlayEveryRoute(false);
  const std::set<std::string> secondRound = walker.PlayEveryRoute(true);
  played.insert(secondRound.begin(), secondRound.end());
  ASSERT_GT(played.size(), 100u);
  std::set<std::string> heard(std::begin(kHeardOutsideScripts), std::end(kHeardOutsideScripts));
  for (const std::string& script : played) {
    std::string path = script, bytes;
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(VostGameSDK4th::Tools::ReadWholeFile(data / path, bytes)) << script;
    for (const std::string& sound : SoundsOf(bytes)) heard.insert(sound);
  }

  DataFolderAsCurrent current(data);
  ASSERT_TRUE(current.Entered());
  CConfigData config;
  ASSERT_EQ(int(config.GetSoundViewTable().size()), DemoData::kMusicListTracks);
  for (const auto& track : config.GetSoundViewTable()) EXPECT_TRUE(heard.count(track.file)) << track.file << " never heard";
  const PlayViewRooms rooms = ReadPlayViewList("cfg\\play_view.ini");
  for (size_t room = 0; room < rooms.size(); ++room) {
    EXPECT_FALSE(rooms[room].empty()) << "room " << room << " shows no frame";
    for (const PLAY_VIEW_ENTRY& entry : rooms[room]) {
      const bool reached = std::any_of(std::begin(entry.unlockScripts), std::end(entry.unlockScripts),
                                       [&](const std::string& script) { return played.count(script) != 0; });
      EXPECT_TRUE(reached) << entry.name << " never played";
    }
  }
}

}  // namespace
