// Polled keyboard: two snapshots of the key states, so each key reads down, pushed this frame
// or released this frame; a guard silences it for a time or a number of frames.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/input/InputGuard.h"
#include "sdk/base/input/KeyBase.h"
#include "sdk/base/window/WindowInterface.h"

namespace VostGameSDK4th::Base::Input {

class IKeyboard : public IKeyBase {
 public:
  // 1 pushed this frame, 2 held, 3 released this frame, 0 otherwise.
  virtual int GetState(int key) = 0;
  virtual void SetGuardTime(DWORD milliseconds) = 0;
  virtual void SetGuardFrame(int frames) = 0;
  virtual bool IsGuard() = 0;
  virtual bool IsEnable() = 0;
  virtual ~IKeyboard() = default;
};

class CKeyboardWin32API : public IKeyboard {
 public:
  CKeyboardWin32API();
  bool Update() override;
  bool IsDown(int key) override;
  bool IsPush(int key) override;
  bool IsRelease(int key) override;
  int GetState(int key) override;
  void SetGuardTime(DWORD milliseconds) override { m_Guard.SetTime(milliseconds); }
  void SetGuardFrame(int frames) override { m_Guard.SetFrames(frames); }
  bool IsGuard() override { return m_Guard.IsOn(); }
  bool IsEnable() override { return true; }

 private:
  bool Down(int snapshot, int key);
  void ClearSnapshots();

  AppFrame::IWindow* m_pWindow;
  int m_Current;
  BYTE m_State[2][256];
  CInputGuard m_Guard;
};

class CKeyboard : public IKeyboard {
 public:
  CKeyboard();
  ~CKeyboard() override;
  // Owns its implementation: a copy would delete it twice.
  CKeyboard(const CKeyboard&) = delete;
  CKeyboard& operator=(const CKeyboard&) = delete;
  bool Initialize();
  void Release();

  bool Update() override;
  bool IsDown(int key) override;
  bool IsPush(int key) override;
  bool IsRelease(int key) override;
  int GetState(int key) override;
  void SetGuardTime(DWORD milliseconds) override;
  void SetGuardFrame(int frames) override;
  bool IsGuard() override;
  bool IsEnable() override;

 private:
  IKeyboard* m_pImpl;
};

}  // namespace VostGameSDK4th::Base::Input
