#include "sdk/sound/Sound.h"

#include "sdk/sound/SoundForward.h"
#include "sdk/sound/WaveSound.h"

namespace VostGameSDK4th::Base::Sound {

CSound::CSound() : window(CAppManager::GetInstance()->GetHWnd()) {}

CSound::~CSound() { CSound::Close(); }

void CSound::SetWindow(HWND newWindow) { window = newWindow; }

bool CSound::_Load(const std::string& fileName) {
  if (wave) {
    wave->Close();
    delete wave;
  }
  wave = new CWaveSound(window);
  if (wave->Open(fileName)) return true;
  wave->Close();
  delete wave;
  wave = nullptr;
  return false;
}

bool CSound::Open(const std::string& fileName) { return _Load(fileName); }

void CSound::Close() {
  volume = 0;
  if (wave) wave->Close();
  delete wave;
  wave = nullptr;
}

bool CSound::SetVolume(LONG value) {
  volume = value;
  return wave && wave->SetVolume(value);
}

LONG CSound::GetVolume() { return wave ? volume : 0; }

bool CSound::Play(bool loop, double startSeconds) { return ForwardSound(wave, &ISound::Play, false, loop, startSeconds); }
bool CSound::Stop() { return ForwardSound(wave, &ISound::Stop, false); }
bool CSound::Pause() { return ForwardSound(wave, &ISound::Pause, false); }
bool CSound::Replay() { return ForwardSound(wave, &ISound::Replay, false); }
bool CSound::SetPosition(double seconds) { return ForwardSound(wave, &ISound::SetPosition, false, seconds); }
double CSound::GetPosition() { return ForwardSound(wave, &ISound::GetPosition, 0.0); }
bool CSound::SetPan(LONG pan) { return ForwardSound(wave, &ISound::SetPan, false, pan); }
LONG CSound::GetPan() { return ForwardSound(wave, &ISound::GetPan, LONG(0)); }
bool CSound::SetFrequency(DWORD hertz) { return ForwardSound(wave, &ISound::SetFrequency, false, hertz); }
DWORD CSound::GetFrequency() { return ForwardSound(wave, &ISound::GetFrequency, DWORD(0)); }
bool CSound::IsPlay() { return ForwardSound(wave, &ISound::IsPlay, false); }
bool CSound::IsPause() { return ForwardSound(wave, &ISound::IsPause, false); }
bool CSound::IsLoop() { return ForwardSound(wave, &ISound::IsLoop, false); }
double CSound::GetLength() { return ForwardSound(wave, &ISound::GetLength, 0.0); }
std::string CSound::GetFileName() { return ForwardSound(wave, &ISound::GetFileName, std::string()); }

// Activation messages put the owner's volume back (through the virtual SetVolume).
LRESULT CSound::OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) {
  if ((message == WM_ACTIVATE || message == WM_ACTIVATEAPP) && wave) SetVolume(volume);
  return 0;
}

}  // namespace VostGameSDK4th::Base::Sound
