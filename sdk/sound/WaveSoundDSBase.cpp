/*
 * Helpers both players share: a short fade that ends in a stop, and the recording and reapplying
 * of settings around the rebuilding of a lost buffer.
 */
#include "sdk/sound/WaveSoundDSBase.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/DirectSoundBuffer.h"

namespace VostGameSDK4th::Base::Sound {
namespace {
constexpr LONG kFadeMilliseconds = 20;
}

bool FadeOutAndStop(ISound& sound, CDirectSoundBuffer& buffer) {
  const LONG volume = sound.GetVolume();
  // Volume lost per millisecond: from 0 down to -10000 it is 500, so 7 ms in the sound is at
  // -3500.
  const LONG step = (volume - DSBVOLUME_MIN) / kFadeMilliseconds;
  CTimer timer;
  timer.Start();
  for (LONG elapsed = 0; elapsed < kFadeMilliseconds; elapsed = LONG(timer.GetTime())) {
    sound.SetVolume(volume - elapsed * step);
    Sleep(1);
  }
  sound.SetVolume(DSBVOLUME_MIN);
  const bool stopped = buffer.Stop();
  // Only after the stop, or the sound would be heard again at full volume.
  sound.SetVolume(volume);
  return stopped;
}

// Pan and frequency only where the buffers have those controls.
RestoreState RecordForRestore(ISound& sound) {
  CDirectSoundConfig config;
  RestoreState state;
  state.volume = sound.GetVolume();
  state.pan = config->panControl ? sound.GetPan() : 0;
  state.frequency = config->frequencyControl ? sound.GetFrequency() : 0;
  state.position = sound.GetPosition();
  state.paused = sound.IsPause();
  state.loop = sound.IsLoop();
  return state;
}

// Paused and loop are not applied here; the player's Restore sets them itself.
void ApplyAfterRestore(ISound& sound, const RestoreState& state) {
  CDirectSoundConfig config;
  sound.SetPosition(state.position);
  sound.SetVolume(state.volume);
  if (config->panControl) sound.SetPan(state.pan);
  if (config->frequencyControl) sound.SetFrequency(state.frequency);
}

}  // namespace VostGameSDK4th::Base::Sound
