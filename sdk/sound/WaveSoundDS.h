// The wave sound bound to one DirectSound device: opens the file and picks the static player
// for sounds shorter than three seconds, the streamed one for the rest.
#pragma once

#include "sdk/sound/WaveSoundDSBase.h"

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;

class CWaveSoundDS : public IWaveSound {
 public:
  explicit CWaveSoundDS(CDirectSound* device);
  CWaveSoundDS(const CWaveSoundDS&) = delete;
  CWaveSoundDS& operator=(const CWaveSoundDS&) = delete;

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
  ~CWaveSoundDS() override;
  bool Restore() override;

  bool _Open(const std::string& fileName);
  CDirectSound* GetDevice() const { return device; }
  IWaveSoundDSBase* GetImpl() const { return impl; }

 private:
  CDirectSound* device;
  IWaveSoundDSBase* impl = nullptr;
};

}  // namespace VostGameSDK4th::Base::Sound
