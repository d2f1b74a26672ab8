// The playable-sound interface and the sound object its owners hold.
#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/sound/ForwardingSound.h"
#include "sdk/sound/SoundRuntime.h"

#include <string>

namespace VostGameSDK4th::Base::Sound {

// Volumes and pans in hundredths of a decibel, positions and lengths in seconds.
class ISound {
 public:
  virtual bool Open(const std::string& fileName) = 0;
  virtual void Close() = 0;
  virtual bool Play(bool loop, double startSeconds) = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual bool Replay() = 0;
  virtual bool SetPosition(double seconds) = 0;
  virtual double GetPosition() = 0;
  virtual bool SetVolume(LONG volume) = 0;
  virtual LONG GetVolume() = 0;
  virtual bool SetPan(LONG pan) = 0;
  virtual LONG GetPan() = 0;
  virtual bool SetFrequency(DWORD hertz) = 0;
  virtual DWORD GetFrequency() = 0;
  virtual bool IsPlay() = 0;
  virtual bool IsPause() = 0;
  virtual bool IsLoop() = 0;
  virtual double GetLength() = 0;
  virtual std::string GetFileName() = 0;
  virtual ~ISound() = default;
};

// Owns its wave sound (a CWaveSound once opened) as an ISound.
class CSound : public CForwardingSound<ISound, ISound>, public IWinMsgHook {
 public:
  CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  bool Open(const std::string& fileName) override;
  void Close() override;
  bool SetVolume(LONG volume) override;
  LONG GetVolume() override;
  ~CSound() override;
  virtual void SetWindow(HWND window);

  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool _Load(const std::string& fileName);

  HWND window;
  LONG volume = 0;
};

}  // namespace VostGameSDK4th::Base::Sound
