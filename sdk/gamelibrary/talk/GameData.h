// One save slot's game state: the scenario's and the game system's variables, the whole talk
// state and the scene records of the script-driven frame. Written as one compressed archive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/gamelibrary/talk/TalkManagerData.h"

namespace VostGameSDK4th::GameLibrary {

// A scene of the script-driven frame, enough to build it again.
struct SceneStackEntry {
  int32_t kind = 0;  // 0 a script scene, 1 or 2 a talk scene, negative for user kinds
  std::string scriptFile;
  std::string functionName;  // empty for kinds without a script

  // Stored size without the bytes of its two strings.
  static constexpr uint32_t kFixedBytes = 12;
  bool operator==(const SceneStackEntry&) const = default;
};

// What a list of save slots shows of a stored block: its saved flag, its comment and its first
// system ints (the save time among them), read without the rest of the block.
struct GameDataHeading {
  bool saved = false;
  std::string comment;
  std::vector<int32_t> systemInts;
};

class CGameData : public ISerialize {
 public:
  static constexpr int kScenarioStringCount = 1000;
  static constexpr int kSystemStringCount = 10000;
  static constexpr int kIntCount = 10000;
  // System ints 0..5 hold the time of a stamped save: year, month, day, hour, minute, second.
  static constexpr int kSaveTimeFirst = 0;

  CGameData();
  ~CGameData() override;
  CGameData(const CGameData& other);
  CGameData& operator=(const CGameData& other);

  void Clear();
  void Assign(const CGameData& other);
  // On failure the block is cleared.
  bool Load(const std::string& path);
  // The heading of the block stored at path, with its first `systemInts` (at most `kIntCount`)
  // system ints: the values `Load` would give those fields, a cleared block's when it fails.
  static GameDataHeading LoadHeading(const std::string& path, size_t systemInts);
  // Marks the block saved (and stamps the time when asked), then writes it.
  bool Save(const std::string& path, bool stampTime);
  void Serialize(IArchive* archive) override;

  // The top entry is the last one.
  void SetSceneStackTop(SceneStackEntry entry);
  void PushSceneStack(const SceneStackEntry& entry);
  // Nothing happens on an empty stack.
  void PopSceneStack();
  // Null when the stack is empty.
  SceneStackEntry* GetSceneStackTop();

  bool m_Saved = false;
  std::string m_Comment;
  // Fixed sizes, kept on the heap: a block is large and scenes make copies of it.
  std::vector<std::string> LocalSenarioString = std::vector<std::string>(kScenarioStringCount);
  std::vector<std::string> LocalSystemString = std::vector<std::string>(kSystemStringCount);
  std::vector<int32_t> LocalSenarioData = std::vector<int32_t>(kIntCount);
  std::vector<int32_t> LocalSystemData = std::vector<int32_t>(kIntCount);
  std::unique_ptr<TalkManagerData> m_pTalk;
  std::vector<SceneStackEntry> m_SceneStack;  // bottom first
};

}  // namespace VostGameSDK4th::GameLibrary
