/*
 * Creates a CWaveSound on opening and forwards playback to it, while remembering the requested
 * volume so that activation messages can apply it again.
 */
#include "sdk/sound/Sound.h"

#include "sdk/sound/WaveSound.h"

namespace VostGameSDK4th::Base::Sound {

CSound::CSound() : window(CAppManager::GetInstance()->GetHWnd()) {}

CSound::~CSound() { CSound::Close(); }

// Affects only later opens, since _Load hands the window to the sound it creates.
void CSound::SetWindow(HWND newWindow) { window = newWindow; }

bool CSound::_Load(const std::string& fileName) {
  CForwardingSound::Close();
  m_pTarget = std::make_unique<CWaveSound>(window);
  if (m_pTarget->Open(fileName)) return true;
  // Dropping the failed sound makes later calls behave as if nothing was opened.
  CForwardingSound::Close();
  return false;
}

bool CSound::Open(const std::string& fileName) { return _Load(fileName); }

void CSound::Close() {
  volume = 0;
  CForwardingSound::Close();
}

bool CSound::SetVolume(LONG value) {
  volume = value;
  return m_pTarget && m_pTarget->SetVolume(value);
}

// Returns the remembered request, not the value the target reports.
LONG CSound::GetVolume() { return m_pTarget ? volume : 0; }

// Activation messages put the owner's volume back (through the virtual SetVolume).
LRESULT CSound::OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) {
  if ((message == WM_ACTIVATE || message == WM_ACTIVATEAPP) && m_pTarget) SetVolume(volume);
  return 0;
}

}  // namespace VostGameSDK4th::Base::Sound
