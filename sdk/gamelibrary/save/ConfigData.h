// What the player keeps across plays and save slots: settings, global variables, unlock flags
// (cfg.sav) and the read marks (read.sav); in memory only, the tables of the CG gallery, replay
// rooms, music room and voice types from their list files under cfg\.
#pragma once

#include <string>
#include <vector>

#include "sdk/gamelibrary/save/ConfigSlot.h"
#include "sdk/gamelibrary/save/SaveRecord.h"
#include "sdk/gamelibrary/save/ScriptReadChecker.h"

namespace VostGameSDK4th::GameLibrary {

class CConfigData;

// Told after every change of the configuration.
class INotifyUpdateConfig {
 public:
  virtual void OnUpdateConfig(CConfigData* config) = 0;
  virtual ~INotifyUpdateConfig() = default;
};

// Voice types 10 to 19 belong to the second voice group.
inline bool IsSecondVoiceType(int type) { return type >= 10 && type <= 19; }

struct CG_VIEW_VARIANT {
  int32_t id = 0;  // index into the CG flags
  std::string image;
  std::string alias;  // may be empty
};

struct CG_VIEW_DATA {
  int32_t page = 0;
  std::string thumbnail;
  std::string caption;
  std::string third;
  std::string fourth;
  std::vector<CG_VIEW_VARIANT> variants;
};

struct PLAY_VIEW_ROOM_DATA {
  int32_t number = 0;  // 0, 1, 2 ... in file order
  int32_t room = 0;
  std::string picture;
  std::string caption;
};

struct SOUND_VIEW_DATA {
  std::string file;
  std::string button;
  std::string title;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t cells[5][2] = {};  // (column, row)
};

struct VOICE_TYPE_DATA {
  int32_t type = 0;
  std::vector<std::string> prefixes;
};

class CConfigData : public ISerialize {
 public:
  static constexpr int kConfigCount = 1000;
  static constexpr int kGlobalCount = 10000;
  static constexpr int kGlobalStringCount = 1000;
  static constexpr int kCgFlagCount = 10000;
  static constexpr int kExtraCount = 1000;
  static constexpr int kSoundFlagCount = 100;

  CConfigData();
  ~CConfigData() override;
  CConfigData(const CConfigData&) = delete;
  CConfigData& operator=(const CConfigData&) = delete;

  void Clear();
  void SetDefaultConfig();
  // cfg.sav, then read.sav, from the save folder of the user data folder; defaults and false
  // when cfg.sav can't be read.
  bool Load();
  // read.sav, then cfg.sav; true only when both were written.
  bool Save();
  // Both files again, taken over only when they load: another copy of the configuration wrote them.
  bool Reload();
  void Serialize(IArchive* archive) override;
  // Copies the stored arrays only.
  void Assign(const CConfigData& other);

  int GetCgViewPageCount() const;
  int GetCgViewCount(int page) const;
  // The n-th CG record of the page in file order, or null.
  const CG_VIEW_DATA* GetCgViewRecord(int page, int n) const;
  void SetCgViewed(const std::string& image);
  int GetPlayViewCount(int room) const;
  // "" for an index outside the table.
  std::string GetSoundViewFile(int i) const;
  std::string GetSoundViewTitle(int i) const;
  void SetSoundViewed(const std::string& file);
  bool IsNoSoundViewed() const;
  // The type whose prefix is the longest start of the file's name part; -1 when none.
  int GetVoiceType(const std::string& voiceFile) const;
  // The type volume of a voice of no voice type: it plays at its own volume.
  static constexpr int kNoTypeVolume = 100;

  void AddNotifyUpdateConfig(INotifyUpdateConfig* listener);
  void RemoveNotifyUpdateConfig(INotifyUpdateConfig* listener);
  void NotifyUpdateConfig();
  // The screen size of the window type in CONFIG_WINDOW_TYPE (other types keep the size), and the
  // frame rate read again.
  void SetScreenSize();
  void _CheckContentFiles();

  CScriptReadChecker& GetReadChecker() { return m_ReadChecker; }
  const std::vector<CG_VIEW_DATA>& GetCgViewTable() const { return m_CgView; }
  const std::vector<PLAY_VIEW_ROOM_DATA>& GetPlayViewTable() const { return m_PlayView; }
  const std::vector<SOUND_VIEW_DATA>& GetSoundViewTable() const { return m_SoundView; }
  const std::vector<VOICE_TYPE_DATA>& GetVoiceTypeTable() const { return m_VoiceType; }

  // Fixed sizes, kept on the heap.
  std::vector<int32_t> ConfigData = std::vector<int32_t>(kConfigCount);
  std::vector<int32_t> GlobalData = std::vector<int32_t>(kGlobalCount);
  std::vector<std::string> GlobalString = std::vector<std::string>(kGlobalStringCount);
  std::vector<int32_t> CgViewFlag = std::vector<int32_t>(kCgFlagCount);
  std::vector<int32_t> ExtraData = std::vector<int32_t>(kExtraCount);  // the replay scenes keep their unlock flags here
  std::vector<int32_t> SoundViewFlag = std::vector<int32_t>(kSoundFlagCount);

  int32_t m_ScreenWidth = 0;
  int32_t m_ScreenHeight = 0;
  int32_t m_FPS = 0;  // the FPS setting; 0 when it is missing

 private:
  void _LoadCgViewList();
  void _LoadPlayViewList();
  void _LoadSoundViewList();
  void _LoadVoiceTypeList();

  std::vector<INotifyUpdateConfig*> m_NotifyList;
  CScriptReadChecker m_ReadChecker;
  std::vector<CG_VIEW_DATA> m_CgView;
  std::vector<PLAY_VIEW_ROOM_DATA> m_PlayView;
  std::vector<SOUND_VIEW_DATA> m_SoundView;
  std::vector<VOICE_TYPE_DATA> m_VoiceType;
};

}  // namespace VostGameSDK4th::GameLibrary
