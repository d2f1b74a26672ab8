// The sound object the game holds: volume and pan on a linear 0..1000 scale, fades of both,
// and playback repeated a number of times, driven by the application's interval timer.
#pragma once

#include "sdk/sound/SharedSound.h"

namespace VostGameSDK4th::Base::Sound {

class CSoundEx : public CSharedSound {
 public:
  CSoundEx();
  bool Open(const std::string& fileName) override;
  void Close() override;
  bool Play(bool loop, double startSeconds) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(double seconds) override;
  double GetPosition() override;
  bool SetVolume(LONG volume) override;
  LONG GetVolume() override;
  bool SetPan(LONG pan) override;
  LONG GetPan() override;
  bool SetFrequency(DWORD hertz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override;
  bool IsLoop() override;
  double GetLength() override;
  std::string GetFileName() override;
  ~CSoundEx() override;
  void SetWindow(HWND window) override;

  // count 0 (or below) loops, 1 plays once, more plays that many times.
  virtual bool PlayLoop(int count, double startSeconds);
  virtual bool PlayFadeIn(int count, int fadeMs, double startSeconds);
  virtual bool StopFadeOut(int fadeMs);
  virtual void FadeVolume(int targetLinear, int fadeMs);
  virtual void FadePan(int targetLinear, int fadeMs);
  virtual bool SetVolumeLinear(int level);
  virtual int GetVolumeLinear();
  virtual bool SetPanLinear(int level);
  virtual int GetPanLinear();

  // The scales: a linear level 0..1000 (a pan -1000..1000) and hundredths of a decibel.
  static LONG LinearToVolume(int level);
  static LONG LinearToPan(int level);

 private:
  struct Fade;
  static const Fade kVolumeFade;
  static const Fade kPanFade;

  bool _IsOpen() const { return m_pTarget != nullptr; }
  IIntervalTimer* _Timer() const;
  function_callback_vm0<CSoundEx>* _MakeCallback(void (CSoundEx::*function)());
  void _StartFade(const Fade& fade, int fromLinear, int targetLinear, int fadeMs);
  void _StepFade(const Fade& fade, void (CSoundEx::*stop)());
  void _FinishFade(const Fade& fade);
  void _ApplyVolumeLevel(int level);
  void _ApplyPanLevel(int level);
  void _StartVolumeFade(int targetLinear, int fadeMs, bool stopAtEnd);
  void _OnVolumeFadeTick();
  void _StopVolumeFade();
  void _StartPanFade(int targetLinear, int fadeMs);
  void _OnPanFadeTick();
  void _StopPanFade();
  void _PlayCount(int count, double startSeconds);
  void _OnLoopTimer();
  void _AddLoopTimer(int lead);
  void _StopLoopTimer();
  void _PauseTimers();
  void _ResumeTimers();

  bool volumeFading = false;
  bool panFading = false;
  bool looping = false;
  int volumeFadeTimer = 0;
  int panFadeTimer = 0;
  int loopTimer = 0;
  CLinearCounter volumeCounter;
  CLinearCounter panCounter;
  bool stopAtEnd = false;
  int remainingPlays = 0;
  IAppBase* app;  // the application of the constructing thread, whose interval timer drives fades
  CCriticalSection fadeLock;
};

}  // namespace VostGameSDK4th::Base::Sound
