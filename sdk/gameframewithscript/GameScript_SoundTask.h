// A sound of the scripts, whose volume follows the player's configured music, effect or voice
// volume (the master) times the script's own.
#pragma once

#include "sdk/gameframewithscript/GameScript_TaskBase.h"
#include "sdk/sound/SoundEx.h"

namespace VostGameSDK4th::GameFrameWithScript {

// Sound kinds, each following its configured volume; other kinds follow none.
enum { SCRIPT_SOUND_BGM = 0, SCRIPT_SOUND_SE = 1, SCRIPT_SOUND_VOICE = 2 };

class CGameScript_SoundTask : public CGameScript_TaskBase {
 public:
  static constexpr int kFullVolume = 1000;

  CGameScript_SoundTask() = default;
  ~CGameScript_SoundTask() override { m_Sound.Close(); }

  // master x own / 1000, both 0..1000.
  int EffectiveVolume() const { return m_MasterVolume * m_OwnVolume / kFullVolume; }
  void SetMasterVolume(int volume) {
    m_MasterVolume = volume;
    ApplyVolume();
  }
  void ApplyVolume() { m_Sound.SetVolumeLinear(EffectiveVolume()); }

  Base::Sound::CSoundEx m_Sound;
  int m_MasterVolume = kFullVolume;
  int m_OwnVolume = kFullVolume;
  int m_Kind = SCRIPT_SOUND_BGM;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
