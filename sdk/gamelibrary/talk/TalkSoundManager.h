// Every sound a scenario plays: five groups of 30 channels at the player's volumes, faded,
// muted, paused, saved and restored; and a low-priority worker that can open sounds ahead of use.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkSoundManagerData.h"
#include "sdk/sound/SoundEx.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkManager;

enum TalkSoundGroup : int32_t {
  kTalkSoundBgm = 0,
  kTalkSoundSe = 1,
  kTalkSoundVoice = 2,
  kTalkSoundSubVoice = 3,  // the second voice group
  kTalkSoundSubSe = 4,     // the second SE group
};

class CTalkSoundManager : public INotifyUpdateConfig,
                          public Base::Thread::CThread,
                          public Base::AppFrame::mediator<CTalkManager> {
 public:
  using CSoundEx = Base::Sound::CSoundEx;
  static constexpr int kGroupCount = TalkSoundManagerData::kGroupCount;
  static constexpr int kChannelCount = TalkSoundManagerData::kChannelCount;

  // One queued preload; the sound is the request's until Load takes it.
  struct SOUND_REQUEST {
    std::unique_ptr<CSoundEx> sound;
    std::string file;
    int32_t group = 0;
    int32_t channel = 0;
  };

  explicit CTalkSoundManager(CConfigData* config);
  ~CTalkSoundManager() override;
  CTalkSoundManager(const CTalkSoundManager&) = delete;
  CTalkSoundManager& operator=(const CTalkSoundManager&) = delete;

  // Every operation on one channel answers false (and logs) for a group outside 0..4 or a
  // channel outside 0..29, and false for an empty channel.
  bool Load(int group, int channel, const std::string& file);
  bool SetVolume(int group, int channel, int volume);
  bool ChangeVolume(int group, int channel, int volume, int timeMs);
  bool SetPan(int group, int channel, int pan);
  bool ChangePan(int group, int channel, int pan, int timeMs);
  int GetVolume(int group, int channel);
  // loopCount 0 loops until stopped, 1 plays once, n plays n times.
  bool Play(int group, int channel, int loopCount, int fadeMs, double startSeconds);
  bool Stop(int group, int channel, int fadeMs);
  bool StopAll(int group, int fadeMs);
  bool IsPlaying(int group, int channel);

  void MuteAll(int fadeMs);
  void UnmuteAll(int fadeMs, bool includeSe);
  void MuteSE();
  void UnmuteSE();
  // Silences the second-voice channels whose voice type is voiceType + 10, brings back the rest.
  void MuteSubVoice(int voiceType);
  void UnmuteSubVoice();
  void PauseAll();
  void ResumeAll();
  bool IsMute();

  void Reset();
  void ClearRequest();
  // Queues a sound to be opened by the worker before its Load.
  void AddRequest(int group, int channel, const std::string& file);

  // The channel's sound (null when empty or out of range), and the queued requests the worker
  // has not opened yet: for the owner's diagnostics and the tests.
  CSoundEx* GetSound(int group, int channel);
  size_t GetUnservedRequestCount();

  void GetSaveData(TalkSoundManagerData& data);
  void SetSaveData(const TalkSoundManagerData& data);

  void OnUpdateConfig(CConfigData* config) override;

 protected:
  void ThreadProc() override;
  void OnStopRequest() override;

 private:
  struct Group;
  static const Group kGroups[kGroupCount];

  static bool _IsChannel(int group, int channel, const char* operation);
  CSoundEx* _Sound(int group, int channel) { return m_Sound[group][channel].get(); }
  TalkSoundManagerData::SOUND_DATA& _Data(int group, int channel) { return m_Data.m_Sound[group][channel]; }
  // The level 0..100 a channel plays at, before the silences.
  int64_t _EffectiveLevel(int group, int channel);
  int _TypeVolume(int group, int channel);
  bool _IsSilenced(int group, int channel);
  void _SetSilence(int group, int channel, bool silenced);
  void _ReleaseChannel(int group, int channel);
  void _ReleaseGroup(int group);
  // Calls f(group, channel, sound) for every non-empty channel of the group.
  template <class Function>
  void _ForEachSound(int group, Function f);
  void _FadeSubVoiceBack(int channel, CSoundEx* sound);
  void _ServeOneRequest();
  // Groups the owner's state keeps from a configuration change.
  bool _IsGroupHeldByOwner(int group);

  CConfigData* m_Config;
  std::unique_ptr<CSoundEx> m_Sound[kGroupCount][kChannelCount];
  std::list<SOUND_REQUEST> m_Request;
  TalkSoundManagerData m_Data;
  Base::Thread::CEventManual m_WakeEvent;
  bool m_Mute = false;
  Base::Thread::CCriticalSection m_Lock;
  DWORD m_CreatorThreadId;
};

}  // namespace VostGameSDK4th::GameLibrary
