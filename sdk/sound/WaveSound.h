// The wave sound: the facade that every sound of the process is registered by, so that all of
// them can be silenced while the window is inactive and given their own volumes back after.
#pragma once

#include "sdk/sound/Sound.h"

namespace VostGameSDK4th::Base::Sound {

class IWaveSound : public ISound {
 public:
  // Rebuilds the playback after DirectSound lost its buffer.
  virtual bool Restore() = 0;
};

// Owns the wave sound of its window's device (a CWaveSoundDS once opened).
class CWaveSound : public CForwardingSound<IWaveSound, IWaveSound> {
 public:
  explicit CWaveSound(HWND window);
  CWaveSound(const CWaveSound&) = delete;
  CWaveSound& operator=(const CWaveSound&) = delete;

  bool Open(const std::string& fileName) override;
  bool SetVolume(LONG volume) override;
  ~CWaveSound() override;
  bool Restore() override;

  bool _CreateDS();

 private:
  friend void SilenceAllSoundVolume();
  friend void ResumeAllSoundVolume();

  HWND window;
  LONG volume = 0;
};

// Called once a frame by the main loop: silence every sound while the window is inactive,
// give each its own volume back once it is active again.
void SilenceAllSoundVolume();
void ResumeAllSoundVolume();

}  // namespace VostGameSDK4th::Base::Sound
