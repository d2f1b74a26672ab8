// A sound safe for use from several threads: every operation under the sound's own lock.
#pragma once

#include "sdk/sound/Sound.h"

namespace VostGameSDK4th::Base::Sound {

// Locks single calls only: between two calls another thread may change the sound, so a test such
// as IsPlay followed by Stop is not one step.
class CSharedSound : public CSound {
 public:
  CSharedSound() = default;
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
  ~CSharedSound() override;
  void SetWindow(HWND window) override;

 protected:
  // Taken after CSoundEx's fade lock when both are held; taking them in the opposite order could
  // deadlock.
  CCriticalSection lock;
};

}  // namespace VostGameSDK4th::Base::Sound
