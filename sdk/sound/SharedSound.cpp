/*
 * Makes each sound operation run under one lock by passing a lambda to Locked, which holds the
 * lock until the operation has returned. The lambdas name CSound's versions explicitly; an
 * unqualified call would dispatch back to the override and recurse without end. CSoundEx builds on
 * these methods and calls them while holding its own lock.
 */
#include "sdk/sound/SharedSound.h"

namespace VostGameSDK4th::Base::Sound {
namespace {

// Runs one CSound operation under the sound's lock.
template <typename Operation>
auto Locked(CCriticalSection& lock, Operation operation) {
  CCriticalLock guard(&lock);
  return operation();
}

}  // namespace

// Closes here because the lock member is gone by the time CSound's destructor runs; that
// destructor's own Close then finds no sound left.
CSharedSound::~CSharedSound() {
  CCriticalLock guard(&lock);
  CSound::Close();
}

// Goes to _Load directly, which replaces the current sound without resetting the stored volume as
// Close would.
bool CSharedSound::Open(const std::string& fileName) { return Locked(lock, [&] { return CSound::_Load(fileName); }); }
void CSharedSound::Close() { Locked(lock, [&] { return CSound::Close(); }); }
bool CSharedSound::Play(bool loop, double startSeconds) { return Locked(lock, [&] { return CSound::Play(loop, startSeconds); }); }
bool CSharedSound::Stop() { return Locked(lock, [&] { return CSound::Stop(); }); }
bool CSharedSound::Pause() { return Locked(lock, [&] { return CSound::Pause(); }); }
bool CSharedSound::Replay() { return Locked(lock, [&] { return CSound::Replay(); }); }
bool CSharedSound::SetPosition(double seconds) { return Locked(lock, [&] { return CSound::SetPosition(seconds); }); }
double CSharedSound::GetPosition() { return Locked(lock, [&] { return CSound::GetPosition(); }); }
bool CSharedSound::SetVolume(LONG volume) { return Locked(lock, [&] { return CSound::SetVolume(volume); }); }
LONG CSharedSound::GetVolume() { return Locked(lock, [&] { return CSound::GetVolume(); }); }
bool CSharedSound::SetPan(LONG pan) { return Locked(lock, [&] { return CSound::SetPan(pan); }); }
LONG CSharedSound::GetPan() { return Locked(lock, [&] { return CSound::GetPan(); }); }
bool CSharedSound::SetFrequency(DWORD hertz) { return Locked(lock, [&] { return CSound::SetFrequency(hertz); }); }
DWORD CSharedSound::GetFrequency() { return Locked(lock, [&] { return CSound::GetFrequency(); }); }
bool CSharedSound::IsPlay() { return Locked(lock, [&] { return CSound::IsPlay(); }); }
bool CSharedSound::IsPause() { return Locked(lock, [&] { return CSound::IsPause(); }); }
bool CSharedSound::IsLoop() { return Locked(lock, [&] { return CSound::IsLoop(); }); }
double CSharedSound::GetLength() { return Locked(lock, [&] { return CSound::GetLength(); }); }
std::string CSharedSound::GetFileName() { return Locked(lock, [&] { return CSound::GetFileName(); }); }
void CSharedSound::SetWindow(HWND window) { Locked(lock, [&] { return CSound::SetWindow(window); }); }

}  // namespace VostGameSDK4th::Base::Sound
