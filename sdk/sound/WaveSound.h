// The wave sound: the facade that every sound of the process is registered by, so that all of
// them can be silenced while the window is inactive and given their own volumes back after.
#pragma once

#include "sdk/sound/Sound.h"

namespace VostGameSDK4th::Base::Sound {

class CWaveSoundDS;

class IWaveSound : public ISound {
 public:
  // Rebuilds the playback after DirectSound lost its buffer.
  virtual bool Restore() = 0;
};

class CWaveSound : public IWaveSound {
 public:
  explicit CWaveSound(HWND window);
  CWaveSound(const CWaveSound&) = delete;
  CWaveSound& operator=(const CWaveSound&) = delete;

  bool Open(const std::string& fileName) override;
  void Close() override;
  bool Play(bool loop, double startSeconds) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(double seconds) override;
  double GetPosition() override;
  bool SetVolume(LONG volume) override;
  LONG GetVolume() override;
  bool SetPan(LONG pan) override;
  LONG GetPan() override;
  bool SetFrequency(DWORD hertz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override;
  bool IsLoop() override;
  double GetLength() override;
  std::string GetFileName() override;
  ~CWaveSound() override;
  bool Restore() override;

  bool _CreateDS();

 private:
  friend void SilenceAllSoundVolume();
  friend void ResumeAllSoundVolume();

  HWND window;
  CWaveSoundDS* impl = nullptr;
  LONG volume = 0;
};

// Called once a frame by the main loop: silence every sound while the window is inactive,
// give each its own volume back once it is active again.
void SilenceAllSoundVolume();
void ResumeAllSoundVolume();

}  // namespace VostGameSDK4th::Base::Sound
