// The game's fixed story graph: one table of rows keyed by the story position, and the step that
// runs one row against the live game data and the configuration.
#pragma once

#include <string>
#include <vector>

#include "game/core/GameConfigSlot.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/GameData.h"

namespace Velmora {

// Fixed entries of the live game data that the route and the story scenes share.
enum StoryEntry : int {
  L_GLASSES_ON = 80,
  L_SELECTION_SNAPSHOT = 90,  // of the scene-start data: a last-choice snapshot exists
  L_SUB_SCENE_KIND = 100,
  L_STORY_POSITION = 101,
  L_CHOICE_COUNT = 130,
  L_CHOICE_ANSWER = 131,  // the request's label columns until the choice writes its answer
  L_CHOICE_LABEL = 140,   // 140..143
  L_BATTLE_VALUE1 = 700,
  L_BATTLE_VALUE2 = 701,
  L_SPECIAL_COMMAND = 702,
  STR_CHOICE_IMAGE = 100,
  STR_CHOICE_IMAGE2 = 101,
};

// The sub-scene kinds of the story scene's own scene control.
enum GameMainSubSceneKind : int {
  SUB_SCENE_NONE = 0,
  SUB_SCENE_TALK = 1,
  SUB_SCENE_TALK_PLAY_VIEW = 2,
  SUB_SCENE_SELECTION = 4,
  SUB_SCENE_STAFF_ROLL0 = 6,
  SUB_SCENE_STAFF_ROLL1 = 7,
  SUB_SCENE_STAFF_ROLL2 = 8,
  SUB_SCENE_RPG_TALK = 9,
  SUB_SCENE_RPG_TALK_PLAY_VIEW = 10,
  SUB_SCENE_RPG_SELECTION = 11,
};

// What a row asks of the story scene.
class IStoryRouteHost {
 public:
  virtual void StartTalkScene(const std::string& script) = 0;
  virtual void StartRPGTalkScene(const std::string& script, int change1, int change2, int panel) = 0;
  virtual void ChangeSubScene(int kind) = 0;
  // The title through its jump scene, the main talk manager's message voices stopped.
  virtual void JumpToTitle() = 0;
  virtual void _LoadPlayViewData() = 0;
  virtual bool IsSkipTitle() const = 0;
  virtual ~IStoryRouteHost() = default;
};

class CStoryRoute {
 public:
  CStoryRoute(IStoryRouteHost& host, VostGameSDK4th::GameLibrary::CGameData& live,
              VostGameSDK4th::GameLibrary::CConfigData& config)
      : m_Host(host), m_Live(live), m_Config(config) {}

  // Runs the row of the current position; a position without a row, or a row none of whose
  // cases holds, does nothing.
  void ExecuteStory();
  void NextStory() { ++Position(); }
  void SetStory(int position) { Position() = position; }
  // A replay hub: +30 when both options of the choice were ever taken, +10 the first only,
  // +20 when the first never was.
  void BranchStory(int flagIndex, int base);
  int& Position() { return m_Live.LocalSystemData[L_STORY_POSITION]; }

  // The script file of a route name.
  static std::string ScriptFile(const std::string& name);
  // Whether the table holds a row at the position.
  static bool HasRow(int position);
  // Every script file the table plays, sorted, each once (the demo game writes them all).
  static std::vector<std::string> ScriptFiles();

 private:
  IStoryRouteHost& m_Host;
  VostGameSDK4th::GameLibrary::CGameData& m_Live;
  VostGameSDK4th::GameLibrary::CConfigData& m_Config;
};

}  // namespace Velmora
