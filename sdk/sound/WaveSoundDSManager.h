// Every wave sound by its device, so that all sounds of a device are closed before the device
// is released.
#pragma once

#include "sdk/sound/SoundRuntime.h"

#include <vector>

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;
class CWaveSoundDS;

class CWaveSoundDSManager {
 public:
  static CWaveSoundDSManager* GetInstance();
  void Register(CWaveSoundDS* sound);
  void Unregister(CWaveSoundDS* sound);
  void CloseAll(CDirectSound* device);
  // Whether a sound is registered (and not dropped), for tests.
  bool IsRegistered(CWaveSoundDS* sound);

 private:
  struct Record {
    CDirectSound* device;
    CWaveSoundDS* sound;
    bool alive;
  };
  friend class StaticInstance<CWaveSoundDSManager>;
  CWaveSoundDSManager() = default;

  std::vector<Record> m_Records;
  std::vector<Record> m_Deferred;
  bool closing = false;
  CWaveSoundDS* current = nullptr;
  CCriticalSection lock;
};

}  // namespace VostGameSDK4th::Base::Sound
