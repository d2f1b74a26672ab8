// The interface of the two DirectSound players, and what they share.
#pragma once

#include "sdk/sound/AudioFile.h"
#include "sdk/sound/WaveSound.h"

namespace VostGameSDK4th::Base::Sound {

class CDirectSoundBuffer;

class IWaveSoundDSBase : public IWaveSound {
 public:
  // Loads from a file the caller has already opened.
  virtual bool Load(const std::string& fileName, IAudioFile* file) = 0;
};

// Lowers the volume to silence over about 20 ms, stops the buffer and puts the sound's own
// volume back; the buffer's stop result.
bool FadeOutAndStop(ISound& sound, CDirectSoundBuffer& buffer);

// A setting of the player's buffer: false, or 0 when read, without a device or buffer.
template <typename Buffer, typename Value>
bool SetBufferValue(const void* device, Buffer* buffer, bool (Buffer::*set)(Value), Value value) {
  return device && buffer && (buffer->*set)(value);
}
template <typename Buffer, typename Value>
Value GetBufferValue(const void* device, Buffer* buffer, bool (Buffer::*get)(Value*)) {
  Value value{};
  return device && buffer && (buffer->*get)(&value) ? value : Value{};
}

// The settings a restore carries over to the new buffer.
struct RestoreState {
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency = 0;
  double position = 0.0;
  bool paused = false;
  bool loop = false;
};
RestoreState RecordForRestore(ISound& sound);
void ApplyAfterRestore(ISound& sound, const RestoreState& state);

}  // namespace VostGameSDK4th::Base::Sound
