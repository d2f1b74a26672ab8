// The frame's music room, laid out by cfg\SoundViewScene.ini: the unlocked tracks of the sound
// list page by page as list buttons, a player with play, pause, stop, previous, next, random and
// repeat at the configured music volume, a state picture and the chosen track's title. The
// frame's talk sounds fade out while the room is open and come back when it is left.
#pragma once

#include "sdk/base/math/Random.h"
#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/sound/SoundEx.h"

#include <array>
#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteSoundViewScene : public CLayoutExecuteScene {
 public:
  static constexpr int kListPlaces = 500;
  static constexpr int kMaxTracks = 100;  // the play order and the unlock flags hold this many
  static constexpr int kTrackFadeOutMs = 300;
  static constexpr int kTalkFadeMs = 1000;
  enum PLAYER_PLACE : int {
    PLACE_PLAY = 30, PLACE_PAUSE, PLACE_STOP, PLACE_PREV, PLACE_NEXT, PLACE_RANDOM, PLACE_REPEAT,
  };
  // The state pictures: play, pause, stop; the chosen track's title.
  enum STATE_PICTURE : int { STATE_PLAY = 0, STATE_PAUSE = 1, STATE_STOP = 2, STATE_TITLE = 9, kStatePictures = 10 };
  static constexpr char kLayoutFile[] = "cfg\\SoundViewScene.ini";

  CExecuteSoundViewScene();
  ~CExecuteSoundViewScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;
  void OnUpdateConfig(GameLibrary::CConfigData* config) override;

  // What the room shows and plays.
  int GetTrackCount();
  int GetPerPage() const { return m_PerPage; }
  int GetPageCount();
  int GetSelectedCategory() const { return m_Category; }
  int GetSelectedPage() const { return m_Page; }
  int GetSelectedTrack() const { return m_SelectedTrack; }
  int GetOrderPosition() const { return m_OrderPosition; }
  const std::array<int, kMaxTracks>& GetPlayOrder() const { return m_PlayOrder; }
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }
  bool IsRandom() const { return m_Random; }
  bool IsRepeat() const { return m_Repeat; }
  bool HasLeft() const { return m_Leaving; }
  // The state picture drawn now (STATE_PLAY, STATE_PAUSE, STATE_STOP), or -1 for none.
  int GetShownState() const;
  CGameScript_ButtonSpriteTask* GetListButton(int item) {
    return item >= 0 && item < kListPlaces ? m_ListButtons[item].get() : nullptr;
  }
  CGameScript_DivideSpriteTask* GetStatePicture(int place) {
    return place >= 0 && place < kStatePictures ? m_StatePictures[place].get() : nullptr;
  }
  Base::Sound::CSoundEx& GetTrackSound() { return m_TrackSound; }

 protected:
  // Every way out lets the track go and brings the talk sounds back.
  void _OnLeave() override { _Leave(); }
  // The player's buttons are silent.
  bool _PlaysButtonSounds(int place) override { return place < PLACE_PLAY || place > PLACE_REPEAT; }

  // The list and the player as their buttons drive them.
  void _SelectCategory(int category);
  void _SelectSubPage(int page);
  void _SelectTrack(int track);
  void _Play();
  void _Pause();
  void _Stop();
  void _Next() { _Step(+1); }
  void _Prev() { _Step(-1); }

 private:
  static Base::Math::CRandom& _SharedRandom();
  bool _IsUnlocked(int track);
  bool _ReadOwnRecord(const std::string& key, CLayoutRecordReader& reader);
  void _ReadPageSound(CLayoutRecordReader& reader);
  void _ReadStatePicture(int place, CLayoutRecordReader& reader);
  void _DisableWhenNothingUnlocked();
  template <class Action>
  void _ForEachOwnTask(Action action);
  void _UpdateListButtons();
  void _PlayerActions();

  void _LoadTitle(int track);
  void _PlayTrack(int track);
  void _OpenTrack(int track);
  void _Shuffle();
  void _Step(int direction);
  void _UpdatePlayback();
  void _Leave();

  int m_PerPage = 0;  // 0 without a usable "#page_sound": no list buttons, one page
  int m_ItemX = 0, m_ItemY = 0;
  int m_ItemDx = 0, m_ItemDy = 0;
  int m_TitleX = 0, m_TitleY = 0;
  std::array<std::unique_ptr<CGameScript_ButtonSpriteTask>, kListPlaces> m_ListButtons;
  std::array<std::unique_ptr<CGameScript_DivideSpriteTask>, kStatePictures> m_StatePictures;
  int m_Category = 0;
  int m_Page = 0;
  bool m_Playing = false;
  bool m_Repeat = false;
  bool m_Random = false;
  bool m_Paused = false;
  bool m_Leaving = false;
  int m_SelectedTrack = -1;
  int m_OrderPosition = 0;
  std::array<int, kMaxTracks> m_PlayOrder{};
  Base::Sound::CSoundEx m_TrackSound;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
