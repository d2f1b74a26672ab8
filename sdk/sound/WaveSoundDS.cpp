/*
 * Gives a sound its player: _Open reads the file's length, builds the static or the streamed
 * player by it and hands over the open file. From constructor to destructor the sound is
 * registered with the manager, whose CloseAll can therefore close it.
 */
#include "sdk/sound/WaveSoundDS.h"

#include "sdk/sound/WaveSoundDSManager.h"
#include "sdk/sound/WaveSoundDSStatic.h"
#include "sdk/sound/WaveSoundDSStream.h"

namespace VostGameSDK4th::Base::Sound {
namespace {
constexpr double kStreamedFromSeconds = 3.0;
}

CWaveSoundDS::CWaveSoundDS(CDirectSound* device) : device(device) {
  CWaveSoundDSManager::GetInstance()->Register(this);
}

CWaveSoundDS::~CWaveSoundDS() {
  CWaveSoundDSManager::GetInstance()->Unregister(this);
  Close();
}

bool CWaveSoundDS::Open(const std::string& fileName) {
  bool opened = _Open(fileName);
  if (!opened) Close();
  return opened;
}

bool CWaveSoundDS::_Open(const std::string& fileName) {
  Close();
  CAudioFile file;
  if (!file.Open(fileName)) {
    file.Close();
    return false;
  }
  if (file.GetLength() < kStreamedFromSeconds)
    m_pTarget = std::make_unique<CWaveSoundDSStatic>(device);
  else
    m_pTarget = std::make_unique<CWaveSoundDSStream>(device);
  // The file is a local that ends with this call, so a player must not keep the pointer.
  if (m_pTarget->Load(fileName, &file)) return true;
  m_pTarget.reset();
  return false;
}

bool CWaveSoundDS::Restore() { return m_pTarget && m_pTarget->Restore(); }

}  // namespace VostGameSDK4th::Base::Sound
