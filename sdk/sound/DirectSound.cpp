/*
 * Gives each window its own DirectSound device and keeps the devices in a registry guarded by a
 * lock. A CDirectSoundFrame registers its window when constructed and removes it when destroyed.
 * The manager builds a CDirectSound, whose constructor sets up COM, the interface, the
 * capabilities and the cooperative level in that order. What the device can do is written to
 * settings shared by the whole process.
 */
#include "sdk/sound/DirectSound.h"

#include "sdk/sound/DirectSoundBuffer.h"
#include "sdk/sound/WaveSoundDSManager.h"

#include <algorithm>
#include <cstring>

namespace VostGameSDK4th::Base::Sound {
namespace {

// The one format the primary buffer is created in.
constexpr WAVEFORMATEX kPrimaryFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 18};
constexpr DWORD kHardwareMixingMinimum = 17;

}  // namespace

CDirectSoundConfig::_InnerConfig* GetDirectSoundConfig() {
  // Every caller gets the same object, so a change made through it is seen everywhere.
  return StaticInstance<CDirectSoundConfig::_InnerConfig>::Get();
}

CDirectSoundConfig::_InnerConfig* CDirectSoundConfig::operator->() const { return GetDirectSoundConfig(); }

CDirectSound::CDirectSound(HWND window) : window(window) {
  if (!_Initialize()) DebugLog("CDirectSound::CDirectSound() DirectSound作成に失敗しました");
}

CDirectSound::~CDirectSound() { _Finalize(); }

bool CDirectSound::_Initialize() {
  if (!ComInitialize()) return false;
  // Remembers that one ComUninitialize is owed.
  m_ComInitialized = true;
  auto giveUp = [this](const char* message) {
    DebugLog(message);
    ComUninitialize();
    m_ComInitialized = false;
    initialized = false;
    return false;
  };
  if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                              reinterpret_cast<void**>(&m_DirectSound)))) {
    m_DirectSound = nullptr;
    return giveUp("CDirectSound::_Initialize() CoCreateInstanceに失敗しました");
  }
  if (m_DirectSound->Initialize(nullptr) != DS_OK) return giveUp("CDirectSound::_Initialize() Initializeに失敗しました");

  std::memset(&m_Caps, 0, sizeof(m_Caps));
  // GetCaps needs the structure's size filled in beforehand. If the query fails the structure is
  // zeroed again, which reads as no capabilities and turns hardware off below.
  m_Caps.dwSize = DSCAPS_SIZE;
  if (FAILED(m_DirectSound->GetCaps(&m_Caps))) std::memset(&m_Caps, 0, sizeof(m_Caps));
  // All three conditions must hold: a card that mixes 16 buffers is refused, one that mixes 17
  // passes. The setting is shared, so the device initialised last decides it for all windows.
  GetDirectSoundConfig()->hardware = (m_Caps.dwFlags & DSCAPS_SECONDARY16BIT) &&
                                     (m_Caps.dwFlags & DSCAPS_SECONDARYSTEREO) &&
                                     m_Caps.dwMaxHwMixingAllBuffers >= kHardwareMixingMinimum;

  // DirectSound lets an application set the primary buffer's format only from the priority level
  // up, so this level is tried first.
  if (m_DirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY) == DS_OK) {
    if (_CreatePrimaryBuffer()) {
      initialized = true;
      return true;
    }
    DebugLog("CDirectSound::_Initialize() PrimaryBuffer作成に失敗しました");
  } else {
    DebugLog("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_PRIORITY)に失敗しました");
  }
  // Reached when the priority level is refused and also when the primary buffer could not be made.
  // The device then counts as initialised but has no primary buffer.
  if (m_DirectSound->SetCooperativeLevel(window, DSSCL_NORMAL) == DS_OK) {
    initialized = true;
    return true;
  }
  DebugLog("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_NORMAL)に失敗しました");
  _Finalize();
  initialized = false;
  return false;
}

bool CDirectSound::_CreatePrimaryBuffer() {
  // Lets go of an earlier primary buffer, so the method can be called again.
  _ReleasePrimaryBuffer();
  m_PrimaryBuffer = std::make_unique<CDirectSoundPrimaryBuffer>(this);
  if (!m_PrimaryBuffer->CreatePrimary(&kPrimaryFormat, 0)) {
    _ReleasePrimaryBuffer();
    return false;
  }
  // A failed start is only logged, and the buffer is kept.
  if (m_PrimaryBuffer->Play(true) != 1) DebugLog("CDirectSound::_CreatePrimaryBuffer() プライマリバッファ再生失敗");
  return true;
}

void CDirectSound::_ReleasePrimaryBuffer() {
  if (!m_PrimaryBuffer) return;
  m_PrimaryBuffer->Stop();
  m_PrimaryBuffer->Release();
  m_PrimaryBuffer.reset();
}

void CDirectSound::_Finalize() {
  // The order matters: the primary buffer goes before the device that made it, and COM is closed
  // only after the interface is released. Pointers and flag are cleared on the way, so the
  // destructor can run this again after a failed _Initialize.
  _ReleasePrimaryBuffer();
  if (m_DirectSound) {
    m_DirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
    m_DirectSound->Release();
    m_DirectSound = nullptr;
  }
  if (m_ComInitialized) ComUninitialize();
  m_ComInitialized = false;
}

CDirectSoundManager* CDirectSoundManager::GetInstance() { return StaticInstance<CDirectSoundManager>::Get(); }

CDirectSoundManager::~CDirectSoundManager() {
  // The members are destroyed after this body, so devices still listed are finalised even then,
  // but without the CloseAll that Finalize does first.
  if (!m_Devices.empty())
    DebugLog("CDirectSoundManager::~CDirectSoundManager() DirectSoundが解放されずにいるものがあります");
}

// The caller must hold the lock, also for as long as it uses the iterator.
std::vector<std::unique_ptr<CDirectSound>>::iterator CDirectSoundManager::_FindDevice(HWND window) {
  return std::find_if(m_Devices.begin(), m_Devices.end(),
                      [window](const std::unique_ptr<CDirectSound>& d) { return d->GetWindow() == window; });
}

bool CDirectSoundManager::Initialize(HWND window) {
  CCriticalLock guard(&lock);
  if (_FindDevice(window) != m_Devices.end()) {
    DebugLog("CDirectSoundManager::Initialize() hWndにDirectSoundが複数作成されようとしました");
    return false;
  }
  auto device = std::make_unique<CDirectSound>(window);
  // A device without an interface is destroyed here and never enters the list.
  if (!device->GetDirectSound()) return false;
  m_Devices.push_back(std::move(device));
  return true;
}

void CDirectSoundManager::Finalize(HWND window) {
  CCriticalLock guard(&lock);
  auto found = _FindDevice(window);
  if (found == m_Devices.end()) return;
  // The window's sounds are closed while their device still exists, since erase destroys it.
  CWaveSoundDSManager::GetInstance()->CloseAll(found->get());
  m_Devices.erase(found);
}

// The manager keeps ownership. The lock covers only the search, so the pointer is good until
// Finalize is called for this window.
CDirectSound* CDirectSoundManager::Find(HWND window) {
  CCriticalLock guard(&lock);
  auto found = _FindDevice(window);
  return found == m_Devices.end() ? nullptr : found->get();
}

CDirectSoundFrame::CDirectSoundFrame(HWND window) : window(window) {
  // The result is dropped, so a caller learns of a failure only when Find returns null.
  CDirectSoundManager::GetInstance()->Initialize(window);
}

CDirectSoundFrame::~CDirectSoundFrame() { CDirectSoundManager::GetInstance()->Finalize(window); }

}  // namespace VostGameSDK4th::Base::Sound
