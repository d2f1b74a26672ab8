/*
 * Wraps one DirectSound buffer so that an operation without a device or buffer fails instead of
 * going through a null pointer. Simple operations hand a lambda to _Call, or to _CallLosable where
 * the caller must tell a lost buffer from another failure. Create and CreatePrimary drop the old
 * buffer before making a new one, and undo their work if a later step fails. Create holds the lock
 * while it calls Release, Lock and Unlock, which take it again, so the lock must be re-enterable
 * by its own thread.
 */
#include "sdk/sound/DirectSoundBuffer.h"

#include "sdk/sound/DirectSound.h"

#include <cstring>

namespace VostGameSDK4th::Base::Sound {
namespace {

// Caps what GetFormat lets DirectSound write into the caller's structure; extra bytes of an
// extended format are not returned.
constexpr DWORD kFormatBytes = 18;

int LosableResult(HRESULT result) {
  if (result == DS_OK) return 1;
  return result == DSERR_BUFFERLOST ? -1 : 0;
}

}  // namespace

CDirectSoundBuffer::CDirectSoundBuffer(CDirectSound* device) : device(device) {}

CDirectSoundBuffer::~CDirectSoundBuffer() { CDirectSoundBuffer::Release(); }

// The null tests come before call(), so the lambdas may use m_Buffer unchecked. A lost buffer is
// plain false here.
template <typename Call>
bool CDirectSoundBuffer::_Call(Call call) {
  CCriticalLock guard(&lock);
  return device && m_Buffer && call() == DS_OK;
}

template <typename Call>
int CDirectSoundBuffer::_CallLosable(Call call) {
  CCriticalLock guard(&lock);
  if (!device || !m_Buffer) return 0;
  return LosableResult(call());
}

bool CDirectSoundBuffer::Create(const WAVEFORMATEX* format, DWORD bufferBytes, bool positionNotify) {
  CCriticalLock guard(&lock);
  Release();
  if (!device || !device->GetDirectSound() || !format) return false;
  CDirectSoundConfig config;
  // The description takes a non-const format pointer, so it gets a local copy.
  WAVEFORMATEX copy = *format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwBufferBytes = bufferBytes;
  desc.lpwfxFormat = &copy;
  // Pan, frequency and notification work only if asked for here: without DSBCAPS_CTRLPAN, for
  // example, DirectSound refuses SetPan and the wrapper returns false.
  desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | (config->hardware ? 0 : DSBCAPS_LOCSOFTWARE) |
                 (config->globalFocus ? DSBCAPS_GLOBALFOCUS : 0) | (config->panControl ? DSBCAPS_CTRLPAN : 0) |
                 (config->frequencyControl ? DSBCAPS_CTRLFREQUENCY : 0) |
                 (positionNotify ? DSBCAPS_CTRLPOSITIONNOTIFY : 0);
  if (device->GetDirectSound()->CreateSoundBuffer(&desc, &m_Buffer, nullptr) != DS_OK) {
    m_Buffer = nullptr;
    return false;
  }
  // A missing notify interface does not fail Create; GetNotify then returns null.
  if (positionNotify && m_Buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&m_Notify)) != S_OK)
    m_Notify = nullptr;
  void* part = nullptr;
  DWORD bytes = 0;
  // The range starts at offset 0 and cannot wrap, so no second part is requested. A buffer already
  // lost (-1) fails Create as well.
  if (Lock(0, bufferBytes, &part, &bytes, nullptr, nullptr) != 1) {
    Release();
    return false;
  }
  std::memset(part, 0, bytes);
  if (!Unlock(part, bytes, nullptr, 0)) {
    Release();
    return false;
  }
  return true;
}

// Clearing both pointers lets this run repeatedly, as it does from Create and the destructors.
void CDirectSoundBuffer::Release() {
  CCriticalLock guard(&lock);
  if (m_Notify) m_Notify->Release();
  m_Notify = nullptr;
  if (m_Buffer) m_Buffer->Release();
  m_Buffer = nullptr;
}

bool CDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  return _Call([&] { return m_Buffer->SetFormat(format); });
}

bool CDirectSoundBuffer::GetFormat(WAVEFORMATEX* format) {
  return _Call([&] { return m_Buffer->GetFormat(format, kFormatBytes, nullptr); });
}

bool CDirectSoundBuffer::SetVolume(LONG volume) {
  return _Call([&] { return m_Buffer->SetVolume(volume); });
}

bool CDirectSoundBuffer::GetVolume(LONG* volume) {
  return _Call([&] { return m_Buffer->GetVolume(volume); });
}

bool CDirectSoundBuffer::SetPan(LONG pan) {
  return _Call([&] { return m_Buffer->SetPan(pan); });
}

bool CDirectSoundBuffer::GetPan(LONG* pan) {
  return _Call([&] { return m_Buffer->GetPan(pan); });
}

bool CDirectSoundBuffer::SetFrequency(DWORD frequency) {
  return _Call([&] { return m_Buffer->SetFrequency(frequency); });
}

bool CDirectSoundBuffer::GetFrequency(DWORD* frequency) {
  return _Call([&] { return m_Buffer->GetFrequency(frequency); });
}

bool CDirectSoundBuffer::SetCurrentPosition(DWORD position) {
  return _Call([&] { return m_Buffer->SetCurrentPosition(position); });
}

bool CDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  return _Call([&] { return m_Buffer->GetCurrentPosition(play, write); });
}

int CDirectSoundBuffer::Play(bool loop) {
  return _CallLosable([&] { return m_Buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0); });
}

bool CDirectSoundBuffer::Stop() {
  return _Call([&] { return m_Buffer->Stop(); });
}

// A range that passes the end of the buffer comes back in two parts: with 1000 bytes, offset 800
// and length 400 give 200 bytes at 800 and 200 at the start. Hand the same pointers to Unlock.
int CDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2) {
  return _CallLosable([&] { return m_Buffer->Lock(offset, bytes, part1, bytes1, part2, bytes2, 0); });
}

bool CDirectSoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  return _Call([&] { return m_Buffer->Unlock(part1, bytes1, part2, bytes2); });
}

// DirectSound reports loss here as a status bit on a successful call, so _CallLosable would return
// 1 for a lost buffer.
int CDirectSoundBuffer::GetStatus(DWORD* status) {
  CCriticalLock guard(&lock);
  if (!device || !m_Buffer || m_Buffer->GetStatus(status) != DS_OK) return 0;
  return (*status & DSBSTATUS_BUFFERLOST) ? -1 : 1;
}

// Success brings back the buffer's memory but not its samples, which the caller must write again.
int CDirectSoundBuffer::Restore() {
  return _CallLosable([&] { return m_Buffer->Restore(); });
}

// No reference is added: the pointer is valid only until the next Release or Create.
IDirectSoundNotify* CDirectSoundBuffer::GetNotify() { return m_Notify; }

bool CDirectSoundPrimaryBuffer::CreatePrimary(const WAVEFORMATEX* format, DWORD) {
  Release();
  if (!device || !device->GetDirectSound()) return false;
  // DirectSound wants a primary buffer described without size or format, so the format is set
  // afterwards.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
  if (device->GetDirectSound()->CreateSoundBuffer(&desc, &m_Buffer, nullptr) != DS_OK) {
    m_Buffer = nullptr;
    return false;
  }
  if (!SetFormat(format)) {
    Release();
    return false;
  }
  return true;
}

CDirectSoundPrimaryBuffer::~CDirectSoundPrimaryBuffer() { Release(); }

}  // namespace VostGameSDK4th::Base::Sound
