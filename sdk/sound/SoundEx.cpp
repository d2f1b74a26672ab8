/*
 * Adds linear volume and pan levels, timed fades and counted repeats to a lockable sound. Fades
 * and repeats run as entries of the application's interval timer, whose callbacks take the same
 * fade lock as the public calls. Inside that lock the work goes to CSharedSound's versions,
 * because this class's own Play, SetVolume and SetPan cancel a running fade or repeat. Starting,
 * stopping or closing the sound ends these activities first. Methods call each other with the fade
 * lock held, so it must be re-enterable by its own thread.
 */
#include "sdk/sound/SoundEx.h"

#include "platform/dsound/DSound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr int kLevels = 1000;
constexpr DWORD kFadeFirstMs = 10;
constexpr DWORD kFadeStepMs = 15;
constexpr int kFirstRepeatLead = 20;
constexpr int kLaterRepeatLead = 19;
constexpr DWORD kRepeatPollMs = 1;

// Both scales for every level, computed once, so that reading a level back searches a table.
struct Scales {
  std::array<LONG, kLevels + 1> volume;
  std::array<LONG, kLevels + 1> pan;  // positive pans; negative ones are their mirror
  Scales() {
    for (int n = 0; n <= kLevels; ++n) {
      CLogCounter v;
      v.Set(DSBVOLUME_MIN, DSBVOLUME_MAX, kLevels);
      v.SetPosition(n);
      volume[n] = v.GetValue();
      CLogCounter p;
      p.Set(0, DSBPAN_RIGHT, -kLevels);
      p.SetPosition(n);
      pan[n] = p.GetValue();
    }
  }
};

// Built on first use; C++ makes the initialization of a local static happen once even when threads
// race for it.
const Scales& GetScales() {
  static const Scales scales;
  return scales;
}

// Clamped before the magnitude is taken: the magnitude of INT_MIN is no int.
int ClampedMagnitude(int level) { return std::abs(std::clamp(level, -kLevels, kLevels)); }

// The smallest level whose value passes the test, or 0 when none does.
template <typename Passes>
int SmallestLevel(int from, Passes passes) {
  for (int n = from; n <= kLevels; ++n)
    if (passes(n)) return n;
  return 0;
}

}  // namespace

// The sign is ignored and the size is capped: -300 gives the volume of 300, and 1500 that of 1000.
LONG CSoundEx::LinearToVolume(int level) { return GetScales().volume[ClampedMagnitude(level)]; }

// The sign is put back after the lookup, so -300 gives the exact mirror of 300.
LONG CSoundEx::LinearToPan(int level) {
  const LONG magnitude = GetScales().pan[ClampedMagnitude(level)];
  return level < 0 ? -magnitude : magnitude;
}

CSoundEx::CSoundEx() : app(CAppManager::GetInstance()->GetAppBase()) {}

// Looked up on each use and null without an application or timer, so callers must cope with null.
IIntervalTimer* CSoundEx::_Timer() const { return app ? app->GetIntervalTimer() : nullptr; }

// Waits until the timer thread has dropped every entry, so that no callback runs into a
// destroyed sound; the wait is made without the fade lock, which the callbacks take.
CSoundEx::~CSoundEx() {
  if (IIntervalTimer* timer = _Timer()) {
    {
      CCriticalLock guard(&fadeLock);
      _StopVolumeFade();
      _StopPanFade();
      _StopLoopTimer();
    }
    // The stop functions leave the ids in their fields, which is what makes this wait possible; 0
    // means no timer was added.
    for (int id : {volumeFadeTimer, panFadeTimer, loopTimer})
      if (id != 0) timer->WaitRemoved(DWORD(id));
  }
  CSoundEx::Close();
}

// The new object goes straight to the timer's Add; this class keeps no pointer to it.
function_callback_vm0<CSoundEx>* CSoundEx::_MakeCallback(void (CSoundEx::*function)()) {
  return new function_callback_vm0<CSoundEx>(this, function);
}

bool CSoundEx::Open(const std::string& fileName) {
  CCriticalLock guard(&fadeLock);
  // Ends any fade on the old sound before the new one loads, and resets the stored volume to 0,
  // which is full volume.
  Close();
  return CSharedSound::Open(fileName);
}

void CSoundEx::Close() {
  CCriticalLock guard(&fadeLock);
  Stop();
  CSharedSound::Close();
}

bool CSoundEx::Play(bool loop, double startSeconds) {
  CCriticalLock guard(&fadeLock);
  // A running fade jumps to its target here, so the new play starts at that level.
  Stop();
  return CSharedSound::Play(loop, startSeconds);
}

// May be entered again from _StopVolumeFade when a fade-out is cut short; the flags are already
// cleared by then, so the inner call does not recurse further.
bool CSoundEx::Stop() {
  CCriticalLock guard(&fadeLock);
  _StopVolumeFade();
  _StopPanFade();
  _StopLoopTimer();
  return CSharedSound::Stop();
}

bool CSoundEx::Pause() {
  CCriticalLock guard(&fadeLock);
  // Keeps the fade level and the repeat check from moving on while the sound is paused.
  _PauseTimers();
  return CSharedSound::Pause();
}

bool CSoundEx::Replay() {
  CCriticalLock guard(&fadeLock);
  _ResumeTimers();
  return CSharedSound::Replay();
}

bool CSoundEx::SetVolume(LONG volume) {
  CCriticalLock guard(&fadeLock);
  // Must precede the new volume: ending a fade applies its target level, which would otherwise
  // overwrite the caller's value.
  _StopVolumeFade();
  return CSharedSound::SetVolume(volume);
}

bool CSoundEx::SetPan(LONG pan) {
  CCriticalLock guard(&fadeLock);
  _StopPanFade();
  return CSharedSound::SetPan(pan);
}

template <typename Operation>
static auto UnderFadeLock(CCriticalSection& fadeLock, Operation operation) {
  CCriticalLock guard(&fadeLock);
  return operation();
}

bool CSoundEx::SetPosition(double s) { return UnderFadeLock(fadeLock, [&] { return CSharedSound::SetPosition(s); }); }
double CSoundEx::GetPosition() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetPosition(); }); }
LONG CSoundEx::GetVolume() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetVolume(); }); }
LONG CSoundEx::GetPan() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetPan(); }); }
bool CSoundEx::SetFrequency(DWORD h) { return UnderFadeLock(fadeLock, [&] { return CSharedSound::SetFrequency(h); }); }
DWORD CSoundEx::GetFrequency() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetFrequency(); }); }
bool CSoundEx::IsPlay() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::IsPlay(); }); }
bool CSoundEx::IsPause() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::IsPause(); }); }
bool CSoundEx::IsLoop() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::IsLoop(); }); }
double CSoundEx::GetLength() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetLength(); }); }
std::string CSoundEx::GetFileName() { return UnderFadeLock(fadeLock, [&] { return CSharedSound::GetFileName(); }); }
void CSoundEx::SetWindow(HWND w) { UnderFadeLock(fadeLock, [&] { CSharedSound::SetWindow(w); }); }

// A count of 0 loops without end, 1 plays once, and 2 or more is the total number of plays. A
// negative count reaches _PlayCount and also loops.
bool CSoundEx::PlayLoop(int count, double startSeconds) {
  CCriticalLock guard(&fadeLock);
  Stop();
  if (!_IsOpen()) return false;
  if (count == 0) return CSharedSound::Play(true, startSeconds);
  if (count == 1) return CSharedSound::Play(false, startSeconds);
  _PlayCount(count, startSeconds);
  return true;
}

bool CSoundEx::PlayFadeIn(int count, int fadeMs, double startSeconds) {
  CCriticalLock guard(&fadeLock);
  Stop();
  if (!_IsOpen()) return false;
  // Read after Stop, so an interrupted fade contributes its target rather than a level halfway,
  // and before the volume is set to 0.
  const int target = GetVolumeLinear();
  SetVolumeLinear(0);
  // Must come before the fade starts, since PlayLoop calls Stop, which would end the fade at once.
  PlayLoop(count, startSeconds);
  _StartVolumeFade(target, fadeMs, false);
  return true;
}

// Returns at once; the sound stops when the fade ends, or immediately without an interval timer.
bool CSoundEx::StopFadeOut(int fadeMs) {
  CCriticalLock guard(&fadeLock);
  if (!_IsOpen()) return false;
  _StartVolumeFade(0, fadeMs, true);
  return true;
}

void CSoundEx::FadeVolume(int targetLinear, int fadeMs) {
  CCriticalLock guard(&fadeLock);
  if (_IsOpen()) _StartVolumeFade(targetLinear, fadeMs, false);
}

void CSoundEx::FadePan(int targetLinear, int fadeMs) {
  CCriticalLock guard(&fadeLock);
  if (_IsOpen()) _StartPanFade(targetLinear, fadeMs);
}

bool CSoundEx::SetVolumeLinear(int level) {
  CCriticalLock guard(&fadeLock);
  _StopVolumeFade();
  return CSharedSound::SetVolume(LinearToVolume(level));
}

bool CSoundEx::SetPanLinear(int level) {
  CCriticalLock guard(&fadeLock);
  _StopPanFade();
  return CSharedSound::SetPan(LinearToPan(level));
}

// A volume between two table entries reads as the higher level, and of several levels with equal
// volume the lowest is returned.
int CSoundEx::GetVolumeLinear() {
  CCriticalLock guard(&fadeLock);
  const LONG volume = CSharedSound::GetVolume();
  return SmallestLevel(0, [&](int n) { return GetScales().volume[n] >= volume; });
}

int CSoundEx::GetPanLinear() {
  CCriticalLock guard(&fadeLock);
  const LONG pan = CSharedSound::GetPan();
  if (pan == 0) return 0;
  if (pan > 0) return SmallestLevel(0, [&](int n) { return GetScales().pan[n] >= pan; });
  // Searches by magnitude: for a pan of -500 it finds the first level whose positive pan is at
  // least 500 and negates it. Level 0 is skipped because a pan of 0 was handled above.
  return -SmallestLevel(1, [&](int n) { return -GetScales().pan[n] <= pan; });
}

// A fade steps a counter of linear levels on the interval timer; the two kinds differ only in
// their fields and in how a level is applied.
struct CSoundEx::Fade {
  bool CSoundEx::*fading;
  int CSoundEx::*timerId;
  CLinearCounter CSoundEx::*counter;
  void (CSoundEx::*tick)();
  void (CSoundEx::*apply)(int level);
};

const CSoundEx::Fade CSoundEx::kVolumeFade{&CSoundEx::volumeFading, &CSoundEx::volumeFadeTimer,
                                           &CSoundEx::volumeCounter, &CSoundEx::_OnVolumeFadeTick,
                                           &CSoundEx::_ApplyVolumeLevel};
const CSoundEx::Fade CSoundEx::kPanFade{&CSoundEx::panFading, &CSoundEx::panFadeTimer, &CSoundEx::panCounter,
                                        &CSoundEx::_OnPanFadeTick, &CSoundEx::_ApplyPanLevel};

void CSoundEx::_ApplyVolumeLevel(int level) { CSharedSound::SetVolume(LinearToVolume(level)); }
void CSoundEx::_ApplyPanLevel(int level) { CSharedSound::SetPan(LinearToPan(level)); }

// The first step 10 ms after the start, then one every 15 ms. Without an interval timer a fade
// jumps to its end at once.
void CSoundEx::_StartFade(const Fade& fade, int fromLinear, int targetLinear, int fadeMs) {
  (this->*fade.counter).Set(fromLinear, targetLinear, int(unsigned(fadeMs) / kFadeStepMs));
  // The counter gets one step per whole 15 ms: 300 ms makes 20 steps, and a fade shorter than 15
  // ms makes none.
  this->*fade.fading = true;
  if (IIntervalTimer* timer = _Timer())
    this->*fade.timerId = int(timer->Add(_MakeCallback(fade.tick), kFadeFirstMs, kFadeStepMs, 0));
}

void CSoundEx::_StepFade(const Fade& fade, void (CSoundEx::*stop)()) {
  CCriticalLock guard(&fadeLock);
  // A tick may have been waiting for the lock while the fade was stopped; it must not change the
  // level afterwards.
  if (!(this->*fade.fading)) return;
  CLinearCounter& counter = this->*fade.counter;
  (this->*fade.apply)(counter.GetValue());
  if (counter.IsEnd())
    (this->*stop)();
  else
    counter.Increment();
}

// Stopping a fade early jumps to its target.
void CSoundEx::_FinishFade(const Fade& fade) {
  if (IIntervalTimer* timer = _Timer()) timer->Remove(DWORD(this->*fade.timerId));
  (this->*fade.apply)((this->*fade.counter).GetEnd());
}

void CSoundEx::_StartVolumeFade(int targetLinear, int fadeMs, bool stopAtEndOfFade) {
  CCriticalLock guard(&fadeLock);
  // A running fade jumps to its target first, so the new one starts there: if a fade to 800 is
  // interrupted by one to 200, the new fade starts from the volume of 800.
  _StopVolumeFade();
  _StartFade(kVolumeFade, GetVolumeLinear(), targetLinear, fadeMs);
  // Set only after the old fade has ended, or ending it would stop the sound on behalf of the new
  // one.
  stopAtEnd = stopAtEndOfFade;
  // With no timer to step it, the fade is finished here, including the stop of a fade-out.
  if (!_Timer()) _StopVolumeFade();
}

void CSoundEx::_OnVolumeFadeTick() { _StepFade(kVolumeFade, &CSoundEx::_StopVolumeFade); }

// A fade-out that ends or is cut short stops the sound.
void CSoundEx::_StopVolumeFade() {
  CCriticalLock guard(&fadeLock);
  if (!volumeFading) return;
  // Both flags are cleared before Stop, which calls this function again; the inner call then
  // returns at once.
  volumeFading = false;
  if (stopAtEnd) {
    stopAtEnd = false;
    Stop();
  }
  // After a fade-out the target level is applied to the already stopped sound.
  _FinishFade(kVolumeFade);
}

void CSoundEx::_StartPanFade(int targetLinear, int fadeMs) {
  CCriticalLock guard(&fadeLock);
  _StopPanFade();
  _StartFade(kPanFade, GetPanLinear(), targetLinear, fadeMs);
  if (!_Timer()) _StopPanFade();
}

void CSoundEx::_OnPanFadeTick() { _StepFade(kPanFade, &CSoundEx::_StopPanFade); }

void CSoundEx::_StopPanFade() {
  CCriticalLock guard(&fadeLock);
  if (!panFading) return;
  panFading = false;
  _FinishFade(kPanFade);
}

// The first check comes `lead` ms before the expected end of the play, then every ms. A file
// shorter than the lead is checked from the start (the delay would otherwise wrap to weeks).
void CSoundEx::_AddLoopTimer(int lead) {
  // A 2.5 second sound with a lead of 20 is first checked after 2480 ms; one of 10 ms is checked
  // from 0. Callers make sure that a timer exists.
  const int64_t length = int64_t(CSharedSound::GetLength() * 1000.0);
  const DWORD first = DWORD(std::max<int64_t>(length - lead, 0));
  loopTimer = int(_Timer()->Add(_MakeCallback(&CSoundEx::_OnLoopTimer), first, kRepeatPollMs, 0));
}

// Without an interval timer a counted play plays once.
void CSoundEx::_PlayCount(int count, double startSeconds) {
  CCriticalLock guard(&fadeLock);
  _StopLoopTimer();
  if (count <= 0) {
    CSharedSound::Play(true, startSeconds);
    return;
  }
  // The entry is added before the play starts, but a callback cannot get past the fade lock until
  // looping and remainingPlays are set.
  if (_Timer()) _AddLoopTimer(kFirstRepeatLead);
  CSharedSound::Play(false, startSeconds);
  looping = _Timer() != nullptr;
  // The play just started counts, so 3 leaves 2 to come.
  remainingPlays = count - 1;
}

// While the sound still plays, nothing changes until the next check. With a count of 3, the first
// end starts play two and leaves 1, so the timer is set again; the second end starts play three,
// leaves 0 and ends the checks.
void CSoundEx::_OnLoopTimer() {
  CCriticalLock guard(&fadeLock);
  if (!looping) return;
  if (!CSharedSound::IsPlay()) {
    CSharedSound::Play(false, 0.0);
    --remainingPlays;
    if (remainingPlays > 0) {
      // Removed first because _AddLoopTimer overwrites the id.
      _Timer()->Remove(DWORD(loopTimer));
      _AddLoopTimer(kLaterRepeatLead);
    }
  }
  if (remainingPlays < 1 || !looping) _StopLoopTimer();
}

// Ends only the repeating; a play already under way runs on to its end.
void CSoundEx::_StopLoopTimer() {
  CCriticalLock guard(&fadeLock);
  if (!looping) return;
  looping = false;
  if (IIntervalTimer* timer = _Timer()) timer->Remove(DWORD(loopTimer));
}

// Takes no lock itself, so the caller must hold the fade lock. The flags are tested because the id
// of a finished activity stays in its field.
void CSoundEx::_PauseTimers() {
  IIntervalTimer* timer = _Timer();
  if (!timer) return;
  if (volumeFading) timer->Pause(DWORD(volumeFadeTimer));
  if (panFading) timer->Pause(DWORD(panFadeTimer));
  if (looping) timer->Pause(DWORD(loopTimer));
}

void CSoundEx::_ResumeTimers() {
  IIntervalTimer* timer = _Timer();
  if (!timer) return;
  if (volumeFading) timer->Resume(DWORD(volumeFadeTimer));
  if (panFading) timer->Resume(DWORD(panFadeTimer));
  if (looping) timer->Resume(DWORD(loopTimer));
}

}  // namespace VostGameSDK4th::Base::Sound
