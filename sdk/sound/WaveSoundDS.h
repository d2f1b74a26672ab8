// The wave sound bound to one DirectSound device: opens the file and picks the static player
// for sounds shorter than three seconds, the streamed one for the rest.
#pragma once

#include "sdk/sound/WaveSoundDSBase.h"

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;

class CWaveSoundDS : public CForwardingSound<IWaveSound, IWaveSoundDSBase> {
 public:
  explicit CWaveSoundDS(CDirectSound* device);
  CWaveSoundDS(const CWaveSoundDS&) = delete;
  CWaveSoundDS& operator=(const CWaveSoundDS&) = delete;

  bool Open(const std::string& fileName) override;
  ~CWaveSoundDS() override;
  bool Restore() override;

  bool _Open(const std::string& fileName);
  CDirectSound* GetDevice() const { return device; }
  IWaveSoundDSBase* GetImpl() const { return m_pTarget.get(); }

 private:
  CDirectSound* device;
};

}  // namespace VostGameSDK4th::Base::Sound
