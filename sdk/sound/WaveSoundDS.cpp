#include "sdk/sound/WaveSoundDS.h"

#include "sdk/sound/SoundForward.h"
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
    impl = new CWaveSoundDSStatic(device);
  else
    impl = new CWaveSoundDSStream(device);
  if (impl->Load(fileName, &file)) return true;
  delete impl;
  impl = nullptr;
  return false;
}

void CWaveSoundDS::Close() {
  if (impl) impl->Close();
  delete impl;
  impl = nullptr;
}

bool CWaveSoundDS::Play(bool loop, double startSeconds) { return ForwardSound(impl, &ISound::Play, false, loop, startSeconds); }
bool CWaveSoundDS::Stop() { return ForwardSound(impl, &ISound::Stop, false); }
bool CWaveSoundDS::Pause() { return ForwardSound(impl, &ISound::Pause, false); }
bool CWaveSoundDS::Replay() { return ForwardSound(impl, &ISound::Replay, false); }
bool CWaveSoundDS::SetPosition(double seconds) { return ForwardSound(impl, &ISound::SetPosition, false, seconds); }
double CWaveSoundDS::GetPosition() { return ForwardSound(impl, &ISound::GetPosition, 0.0); }
bool CWaveSoundDS::SetVolume(LONG volume) { return ForwardSound(impl, &ISound::SetVolume, false, volume); }
LONG CWaveSoundDS::GetVolume() { return ForwardSound(impl, &ISound::GetVolume, LONG(0)); }
bool CWaveSoundDS::SetPan(LONG pan) { return ForwardSound(impl, &ISound::SetPan, false, pan); }
LONG CWaveSoundDS::GetPan() { return ForwardSound(impl, &ISound::GetPan, LONG(0)); }
bool CWaveSoundDS::SetFrequency(DWORD hertz) { return ForwardSound(impl, &ISound::SetFrequency, false, hertz); }
DWORD CWaveSoundDS::GetFrequency() { return ForwardSound(impl, &ISound::GetFrequency, DWORD(0)); }
bool CWaveSoundDS::IsPlay() { return ForwardSound(impl, &ISound::IsPlay, false); }
bool CWaveSoundDS::IsPause() { return ForwardSound(impl, &ISound::IsPause, false); }
bool CWaveSoundDS::IsLoop() { return ForwardSound(impl, &ISound::IsLoop, false); }
double CWaveSoundDS::GetLength() { return ForwardSound(impl, &ISound::GetLength, 0.0); }
std::string CWaveSoundDS::GetFileName() { return ForwardSound(impl, &ISound::GetFileName, std::string()); }
bool CWaveSoundDS::Restore() { return impl && impl->Restore(); }

}  // namespace VostGameSDK4th::Base::Sound
