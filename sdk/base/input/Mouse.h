// Polled mouse: buttons from the window's messages, position from the cursor, wheel notches of
// the last frame; guarded and inactive like the keyboard.
#pragma once

#include "platform/win32/Windows.h"
#include "sdk/base/input/InputGuard.h"
#include "sdk/base/input/KeyBase.h"
#include "sdk/base/window/WinMsgHook.h"
#include "sdk/base/window/WindowInterface.h"

namespace VostGameSDK4th::Base::Input {

// Button codes of the mouse.
enum { MOUSE_L = 1, MOUSE_R = 2, MOUSE_M = 4 };

// The calls ending in L, R and M answer the same as IsDown, IsPush and IsRelease with the matching
// code. The public virtual destructor allows deletion through IMouse, which IKeyBase with its
// protected one does not.
class IMouse : public IKeyBase {
 public:
  // Takes the coordinates GetPos gives: client ones in a window, screen ones in full screen.
  virtual bool SetPos(POINT point) = 0;
  virtual bool SetPosXY(int x, int y) = 0;
  virtual POINT GetPos() = 0;
  // Either pointer may be null when only one coordinate is wanted.
  virtual void GetPosXY(int* x, int* y) = 0;
  virtual bool IsDownL() = 0;
  virtual bool IsDownR() = 0;
  virtual bool IsDownM() = 0;
  virtual bool IsPushL() = 0;
  virtual bool IsPushR() = 0;
  virtual bool IsPushM() = 0;
  virtual bool IsReleaseL() = 0;
  virtual bool IsReleaseR() = 0;
  virtual bool IsReleaseM() = 0;
  // Notches of the last frame, positive towards the user.
  virtual int GetWheel() = 0;
  virtual void SetGuardTime(DWORD milliseconds) = 0;
  virtual void SetGuardFrame(int frames) = 0;
  virtual bool IsGuard() = 0;
  virtual bool IsEnable() = 0;
  virtual ~IMouse() = default;
};

// Messages and Update write the same fields without a lock, so both have to run on one thread.
class CMouseWin32API : public IMouse, public AppFrame::IWinMsgHook {
 public:
  CMouseWin32API();
  ~CMouseWin32API() override;

  bool Update() override;
  bool IsDown(int button) override;
  bool IsPush(int button) override;
  bool IsRelease(int button) override;
  bool SetPos(POINT point) override;
  bool SetPosXY(int x, int y) override;
  // Ignores the guard, because Update needs the real position for its client area test; CMouse
  // applies the guard on top.
  POINT GetPos() override;
  void GetPosXY(int* x, int* y) override;
  bool IsDownL() override { return Down(kLeft); }
  bool IsDownR() override { return Down(kRight); }
  bool IsDownM() override { return Down(kMiddle); }
  bool IsPushL() override { return Pushed(kLeft); }
  bool IsPushR() override { return Pushed(kRight); }
  bool IsPushM() override { return Pushed(kMiddle); }
  bool IsReleaseL() override { return Released(kLeft); }
  bool IsReleaseR() override { return Released(kRight); }
  bool IsReleaseM() override { return Released(kMiddle); }
  int GetWheel() override { return IsGuard() ? 0 : m_Wheel; }
  void SetGuardTime(DWORD milliseconds) override;
  void SetGuardFrame(int frames) override;
  bool IsGuard() override { return m_Guard.IsOn(); }
  bool IsEnable() override { return true; }
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Indexes into m_Buttons, not the MOUSE_ codes. kButtonCount sizes the array and must stay last.
  enum ButtonIndex { kLeft, kRight, kMiddle, kButtonCount };
  struct Button {
    // One entry per frame: m_Current picks this frame's, m_Current ^ 1 the one before.
    bool down[2];
    // Follows the messages at once, while the queries see a change only after the next Update.
    bool held;
    bool pressed;  // since the last Update
  };
  bool Down(ButtonIndex b) { return !IsGuard() && m_Buttons[b].down[m_Current]; }
  // With m_Current at 1, a push means down[0] is false and down[1] is true; Released is the
  // reverse.
  bool Pushed(ButtonIndex b) { return !IsGuard() && !m_Buttons[b].down[m_Current ^ 1] && m_Buttons[b].down[m_Current]; }
  bool Released(ButtonIndex b) { return !IsGuard() && m_Buttons[b].down[m_Current ^ 1] && !m_Buttons[b].down[m_Current]; }
  bool IsCursorInClient();
  void ClearAll();
  // Lets Ask decode the button code in one place for all three queries.
  typedef bool (CMouseWin32API::*ButtonQuery)(ButtonIndex);
  bool Ask(int button, ButtonQuery query);

  HWND m_hWnd;
  // Belongs to the application and is not deleted here. When null, the mouse is treated as active
  // and not in full screen.
  AppFrame::IWindow* m_pWindow;
  int m_Current;
  Button m_Buttons[kButtonCount];
  int m_Wheel;
  CInputGuard m_Guard;
  // Sums the notches between Updates, apart from m_Wheel, so that GetWheel stays the same
  // throughout a frame.
  int m_WheelAccumulator;
};

// Callers can keep one CMouse while Initialize and Release replace or drop the object behind it.
class CMouse : public IMouse {
 public:
  CMouse();
  ~CMouse() override;
  // Owns its implementation: a copy would delete it twice.
  CMouse(const CMouse&) = delete;
  CMouse& operator=(const CMouse&) = delete;
  // Starts over with a new implementation, so button state and any guard are lost.
  bool Initialize();
  void Release();

  bool Update() override;
  bool IsDown(int button) override;
  bool IsPush(int button) override;
  bool IsRelease(int button) override;
  bool SetPos(POINT point) override;
  bool SetPosXY(int x, int y) override;
  POINT GetPos() override;
  void GetPosXY(int* x, int* y) override;
  bool IsDownL() override;
  bool IsDownR() override;
  bool IsDownM() override;
  bool IsPushL() override;
  bool IsPushR() override;
  bool IsPushM() override;
  bool IsReleaseL() override;
  bool IsReleaseR() override;
  bool IsReleaseM() override;
  int GetWheel() override;
  void SetGuardTime(DWORD milliseconds) override;
  void SetGuardFrame(int frames) override;
  bool IsGuard() override;
  bool IsEnable() override;

 private:
  // Null after Release until the next Initialize; IsEnable answers false meanwhile.
  IMouse* m_pImpl;
};

}  // namespace VostGameSDK4th::Base::Input
