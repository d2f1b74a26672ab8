/*
 * Plays a script's sounds on a grid of groups and channels, where each slot pairs a CSoundEx with
 * a stored record of file, volume, pan and loop. Callers Load a channel, then set its volume and
 * pan and Play it; the configuration's volumes and the silences are worked in when a level is sent
 * to the sound. AddRequest queues a file that the worker thread opens ahead, and Load takes it
 * over. Callers and worker share sounds, records and queue under m_Lock, which public methods take
 * again when they call one another.
 */
#include "sdk/gamelibrary/talk/TalkSoundManager.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/gamelibrary/talk/TalkManager.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

using Base::Thread::CCriticalLock;

namespace {
constexpr int kNone = -1;
constexpr int kSilenceFadeMs = 300;
constexpr int kRestoreFadeMs = 500;
constexpr int kLowestPriority = -2;

constexpr int64_t kFullScale = 1000;  // the sound's linear scale ends at -1000 and 1000

// A script's percentage times ten on the sound's linear scale. Wild script and save values stop
// at the scale's ends, so that a fade towards them still takes its time.
int Linear(int64_t percent) { return int(std::clamp(percent * 10, -kFullScale, kFullScale)); }
}  // namespace

// Where a group takes its volumes and keeps its silence flags in the configuration.
struct CTalkSoundManager::Group {
  int master;      // config int of the group's master volume
  int typeVolume;  // config int of voice type 0, or kNone
  int silence;     // global int of channel 0's silence flag, or kNone
};

// The rows stand in the order of TalkSoundGroup, which indexes them. The second SE group shares
// the SE master volume but has no silence flag, so MuteSE leaves it sounding.
const CTalkSoundManager::Group CTalkSoundManager::kGroups[kGroupCount] = {
    {CONFIG_BGM_VOLUME, kNone, kNone},
    {CONFIG_SE_VOLUME, kNone, GLOBAL_SE_SILENCED},
    {CONFIG_VOICE_VOLUME, CONFIG_VOICE_TYPE_VOLUME, kNone},
    {CONFIG_SECOND_VOICE_VOLUME, CONFIG_SECOND_VOICE_TYPE_VOLUME, GLOBAL_SECOND_VOICE_SILENCED},
    {CONFIG_SE_VOLUME, kNone, kNone},
};

CTalkSoundManager::CTalkSoundManager(CConfigData* config)
    : mediator(nullptr), m_Config(config), m_CreatorThreadId(GetCurrentThreadId()) {
  Start(kLowestPriority);
  m_Config->AddNotifyUpdateConfig(this);
  OnUpdateConfig(m_Config);
}

CTalkSoundManager::~CTalkSoundManager() {
  m_Config->RemoveNotifyUpdateConfig(this);
  {
    // Stopping under the lock keeps the request from falling between the worker's IsRunning check
    // and its Reset of the event, which would wipe out the wake-up and leave the worker asleep for
    // good.
    CCriticalLock lock(&m_Lock);
    RequestStop();
    m_WakeEvent.Set();
  }
  Reset();
  // The qualified name is needed because the class's own Stop(group, channel, fadeMs) hides the
  // thread's.
  CThread::Stop();
}

bool CTalkSoundManager::_IsChannel(int group, int channel, const char* operation) {
  if (group >= 0 && group < kGroupCount && channel >= 0 && channel < kChannelCount) return true;
  DebugLog("CTalkSoundManager::%s() 範囲外のチャンネル[%d][%d]", operation, group, channel);
  return false;
}

// The volumes of the voice types lie side by side in the configuration, so type 3 is read at
// typeVolume + 3. A file without a type, or an index past the table, gets kNoTypeVolume.
int CTalkSoundManager::_TypeVolume(int group, int channel) {
  const int type = m_Config->GetVoiceType(_Data(group, channel).m_File);
  if (type < 0) return CConfigData::kNoTypeVolume;
  const int index = kGroups[group].typeVolume + type;
  return index < CConfigData::kConfigCount ? m_Config->ConfigData[index] : CConfigData::kNoTypeVolume;
}

// Works in percent and whole numbers: volume 80 under a master of 50 gives 80 * 50 / 100 = 40, and
// a type volume of 50 brings that down to 20.
int64_t CTalkSoundManager::_EffectiveLevel(int group, int channel) {
  const Group& g = kGroups[group];
  const int64_t volume = _Data(group, channel).m_Volume;
  const int64_t master = m_Config->ConfigData[g.master];
  if (g.typeVolume == kNone) return volume * master / 100;
  // Saturated between the factors: three int factors can pass the 64-bit range.
  return Base::Math::SaturatedInt(master * volume / 100) * int64_t(_TypeVolume(group, channel)) / 100;
}

// The flags of a group's channels follow one another in GlobalData, so channel 4 has its flag at
// silence + 4. They belong to the channel and not to its sound, and outlast a Load.
bool CTalkSoundManager::_IsSilenced(int group, int channel) {
  const int flag = kGroups[group].silence;
  return flag != kNone && m_Config->GlobalData[flag + channel] == 1;
}

void CTalkSoundManager::_SetSilence(int group, int channel, bool silenced) {
  m_Config->GlobalData[kGroups[group].silence + channel] = silenced ? 1 : 0;
}

template <class Function>
void CTalkSoundManager::_ForEachSound(int group, Function f) {
  for (int channel = 0; channel < kChannelCount; ++channel)
    if (CSoundEx* sound = _Sound(group, channel)) f(channel, sound);
}

// Volume and pan stay in the record; only the file and the loop mark go with the sound. An empty
// file name is what makes SetSaveData pass over a channel.
void CTalkSoundManager::_ReleaseChannel(int group, int channel) {
  TalkSoundManagerData::SOUND_DATA& data = _Data(group, channel);
  data.m_Loop = false;
  data.m_File.clear();
  if (std::unique_ptr<CSoundEx>& sound = m_Sound[group][channel]) {
    sound->Close();
    sound.reset();
  }
}

void CTalkSoundManager::_ReleaseGroup(int group) {
  for (int channel = 0; channel < kChannelCount; ++channel) _ReleaseChannel(group, channel);
}

// Puts a new sound on the channel, taking over one the worker has opened for the same file and
// channel where there is one. The stored volume and pan are not applied to the new sound, so
// callers set both afterwards.
bool CTalkSoundManager::Load(int group, int channel, const std::string& file) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "Load")) return false;
  _ReleaseChannel(group, channel);
  _Data(group, channel).m_File = file;
  // Requests that match but are still unopened are dropped on the way, so the worker does not open
  // a file that is already loaded. The search ends at the first opened one and leaves later
  // duplicates queued.
  for (auto request = m_Request.begin(); request != m_Request.end();) {
    if (request->file != file || request->group != group || request->channel != channel) {
      ++request;
      continue;
    }
    std::unique_ptr<CSoundEx> preloaded = std::move(request->sound);
    request = m_Request.erase(request);
    if (preloaded) {
      m_Sound[group][channel] = std::move(preloaded);
      return true;
    }
  }
  m_Sound[group][channel] = std::make_unique<CSoundEx>();
  return m_Sound[group][channel]->Open(file);
}

bool CTalkSoundManager::SetVolume(int group, int channel, int volume) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "SetVolume")) return false;
  // The value is kept even when the channel is empty and the answer is false. It is kept as the
  // script gave it, so that OnUpdateConfig can work the level out afresh under new master volumes.
  _Data(group, channel).m_Volume = volume;
  CSoundEx* sound = _Sound(group, channel);
  if (!sound) return false;
  const bool silent = m_Mute || _IsSilenced(group, channel);
  return sound->SetVolumeLinear(silent ? 0 : Linear(_EffectiveLevel(group, channel)));
}

bool CTalkSoundManager::ChangeVolume(int group, int channel, int volume, int timeMs) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "ChangeVolume")) return false;
  _Data(group, channel).m_Volume = volume;
  CSoundEx* sound = _Sound(group, channel);
  if (!sound) return false;
  sound->FadeVolume(Linear(_EffectiveLevel(group, channel)), timeMs);
  return true;
}

bool CTalkSoundManager::SetPan(int group, int channel, int pan) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "SetPan")) return false;
  _Data(group, channel).m_Pan = pan;
  CSoundEx* sound = _Sound(group, channel);
  return sound && sound->SetPanLinear(Linear(pan));
}

bool CTalkSoundManager::ChangePan(int group, int channel, int pan, int timeMs) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "ChangePan")) return false;
  _Data(group, channel).m_Pan = pan;
  CSoundEx* sound = _Sound(group, channel);
  if (!sound) return false;
  sound->FadePan(Linear(pan), timeMs);
  return true;
}

int CTalkSoundManager::GetVolume(int group, int channel) {
  CCriticalLock lock(&m_Lock);
  return _IsChannel(group, channel, "GetVolume") ? _Data(group, channel).m_Volume : 0;
}

bool CTalkSoundManager::Play(int group, int channel, int loopCount, int fadeMs, double startSeconds) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "Play")) return false;
  // Only an endless loop is marked, and SetSaveData restarts just the marked channels: a sound
  // saved while playing once comes back loaded but not playing.
  _Data(group, channel).m_Loop = loopCount == 0;
  CSoundEx* sound = _Sound(group, channel);
  if (!sound) return false;
  return fadeMs == 0 ? sound->PlayLoop(loopCount, startSeconds) : sound->PlayFadeIn(loopCount, fadeMs, startSeconds);
}

bool CTalkSoundManager::Stop(int group, int channel, int fadeMs) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "Stop")) return false;
  // The mark goes as the fade-out begins, so a save made during the fade does not start the sound
  // again when it is restored.
  _Data(group, channel).m_Loop = false;
  CSoundEx* sound = _Sound(group, channel);
  if (!sound) return false;
  return fadeMs == 0 ? sound->Stop() : sound->StopFadeOut(fadeMs);
}

bool CTalkSoundManager::StopAll(int group, int fadeMs) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, 0, "StopAll")) return false;
  for (int channel = 0; channel < kChannelCount; ++channel) Stop(group, channel, fadeMs);
  return true;
}

bool CTalkSoundManager::IsPlaying(int group, int channel) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "IsPlaying")) return false;
  CSoundEx* sound = _Sound(group, channel);
  return sound && sound->IsPlay();
}

void CTalkSoundManager::MuteAll(int fadeMs) {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group)
    _ForEachSound(group, [&](int, CSoundEx* sound) { sound->FadeVolume(0, fadeMs); });
  m_Mute = true;
}

void CTalkSoundManager::UnmuteAll(int fadeMs, bool includeSe) {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group) {
    // Without includeSe the SE sounds stay at 0 until something sets their volume again, although
    // m_Mute is cleared below. The second SE group is brought back either way.
    if (group == kTalkSoundSe && !includeSe) continue;
    _ForEachSound(group, [&](int channel, CSoundEx*) {
      // ChangeVolume does not look at m_Mute, so the flag can be cleared after the loop.
      ChangeVolume(group, channel, _Data(group, channel).m_Volume, fadeMs);
    });
  }
  m_Mute = false;
}

bool CTalkSoundManager::IsMute() {
  CCriticalLock lock(&m_Lock);
  return m_Mute;
}

void CTalkSoundManager::MuteSE() {
  CCriticalLock lock(&m_Lock);
  _ForEachSound(kTalkSoundSe, [&](int channel, CSoundEx* sound) {
    sound->FadeVolume(0, 0);
    _SetSilence(kTalkSoundSe, channel, true);
  });
}

void CTalkSoundManager::UnmuteSE() {
  CCriticalLock lock(&m_Lock);
  _ForEachSound(kTalkSoundSe, [&](int channel, CSoundEx* sound) {
    sound->FadeVolume(Linear(_EffectiveLevel(kTalkSoundSe, channel)), kSilenceFadeMs);
    _SetSilence(kTalkSoundSe, channel, false);
  });
}

void CTalkSoundManager::_FadeSubVoiceBack(int channel, CSoundEx* sound) {
  sound->FadeVolume(Linear(_EffectiveLevel(kTalkSoundSubVoice, channel)), kSilenceFadeMs);
  _SetSilence(kTalkSoundSubVoice, channel, false);
}

void CTalkSoundManager::MuteSubVoice(int voiceType) {
  CCriticalLock lock(&m_Lock);
  _ForEachSound(kTalkSoundSubVoice, [&](int channel, CSoundEx* sound) {
    if (m_Config->GetVoiceType(_Data(kTalkSoundSubVoice, channel).m_File) != voiceType + 10) {
      _FadeSubVoiceBack(channel, sound);
      return;
    }
    sound->FadeVolume(0, kSilenceFadeMs);
    _SetSilence(kTalkSoundSubVoice, channel, true);
  });
}

void CTalkSoundManager::UnmuteSubVoice() {
  CCriticalLock lock(&m_Lock);
  _ForEachSound(kTalkSoundSubVoice, [&](int channel, CSoundEx* sound) { _FadeSubVoiceBack(channel, sound); });
}

void CTalkSoundManager::PauseAll() {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group)
    _ForEachSound(group, [](int, CSoundEx* sound) {
      if (sound->IsPlay()) sound->Pause();
    });
}

void CTalkSoundManager::ResumeAll() {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group)
    _ForEachSound(group, [](int, CSoundEx* sound) {
      if (sound->IsPause()) sound->Replay();
    });
}

void CTalkSoundManager::Reset() {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group) _ReleaseGroup(group);
  ClearRequest();
}

void CTalkSoundManager::ClearRequest() {
  CCriticalLock lock(&m_Lock);
  m_Request.clear();
}

void CTalkSoundManager::AddRequest(int group, int channel, const std::string& file) {
  CCriticalLock lock(&m_Lock);
  if (!_IsChannel(group, channel, "AddRequest")) return;
  m_Request.push_back(SOUND_REQUEST{nullptr, file, group, channel});
  m_WakeEvent.Set();
}

// The manager keeps ownership and the lock is released on return, so the pointer is good only
// until the channel is loaded again or reset, or the manager ends.
CTalkSoundManager::CSoundEx* CTalkSoundManager::GetSound(int group, int channel) {
  CCriticalLock lock(&m_Lock);
  return _IsChannel(group, channel, "GetSound") ? _Sound(group, channel) : nullptr;
}

size_t CTalkSoundManager::GetUnservedRequestCount() {
  CCriticalLock lock(&m_Lock);
  return size_t(std::count_if(m_Request.begin(), m_Request.end(), [](const SOUND_REQUEST& r) { return !r.sound; }));
}

void CTalkSoundManager::GetSaveData(TalkSoundManagerData& data) {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group)
    for (int channel = 0; channel < kChannelCount; ++channel) {
      CSoundEx* sound = _Sound(group, channel);
      _Data(group, channel).m_Position = sound ? sound->GetPosition() : 0.0;
    }
  data = m_Data;
}

void CTalkSoundManager::SetSaveData(const TalkSoundManagerData& data) {
  CCriticalLock lock(&m_Lock);
  Reset();
  for (int group = 0; group < kGroupCount; ++group)
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const TalkSoundManagerData::SOUND_DATA& saved = data.m_Sound[group][channel];
      if (saved.m_File.empty()) continue;
      // Load comes first because it replaces the sound that the volume and pan are then applied
      // to. Play comes last, so that the fade-in starts on a sound already set up.
      Load(group, channel, saved.m_File);
      SetVolume(group, channel, saved.m_Volume);
      SetPan(group, channel, saved.m_Pan);
      if (saved.m_Loop) Play(group, channel, 0, kRestoreFadeMs, saved.m_Position);
    }
}

// The owner's checks (the CG viewer hides the SE group, a message voice outside the second-voice
// types keeps that group as it is) come with the talk manager; without an owner none applies.
bool CTalkSoundManager::_IsGroupHeldByOwner(int group) {
  CTalkManager* owner = GetOwner();
  if (!owner) return false;
  // A playing movie carries its own effect sounds; the message voice keeps the second voices down.
  if (group == kTalkSoundSe) return owner->GetCgManager().IsMoviePlaying();
  if (group != kTalkSoundSubVoice) return false;
  const MSG_INFO& message = owner->GetMessageManager().GetMsgTask().GetMessage();
  return !message.m_VoiceFile.empty() && !IsSecondVoiceType(message.m_VoiceType);
}

void CTalkSoundManager::OnUpdateConfig(CConfigData*) {
  CCriticalLock lock(&m_Lock);
  for (int group = 0; group < kGroupCount; ++group) {
    if (_IsGroupHeldByOwner(group)) continue;
    // Setting the stored volume once more recomputes the level from the new configuration, without
    // a fade. Groups held by the owner keep the level they last had.
    for (int channel = 0; channel < kChannelCount; ++channel) SetVolume(group, channel, _Data(group, channel).m_Volume);
  }
}

// Opens at most one request each time the lock is taken, so callers can get in between two files.
// With A and B waiting, it opens A, meets B and returns with the event set; the next call opens B,
// finds no other and resets the event.
void CTalkSoundManager::_ServeOneRequest() {
  bool waiting = false;
  for (SOUND_REQUEST& request : m_Request) {
    if (request.sound) continue;
    if (waiting) return;  // another one is left: the event stays set
    request.sound = std::make_unique<CSoundEx>();
    // The file is opened with the lock held, so a Load arriving now waits and then finds the
    // finished sound in the queue.
    request.sound->Open(request.file);
    waiting = true;
  }
  if (IsRunning()) m_WakeEvent.Reset();
}

void CTalkSoundManager::ThreadProc() {
  Base::AppFrame::CAppManager::GetInstance()->AttachThread(m_CreatorThreadId);
  while (IsRunning()) {
    {
      CCriticalLock lock(&m_Lock);
      _ServeOneRequest();
    }
    m_WakeEvent.Wait(INFINITE);
    Sleep(5);
  }
}

void CTalkSoundManager::OnStopRequest() { m_WakeEvent.Set(); }

}  // namespace VostGameSDK4th::GameLibrary
