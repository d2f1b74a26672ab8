// The window of games: full screen with a caption bar that appears at the top edge, the
// system's minimise, maximise and restore turned into leaving and entering full screen, and
// the activation of the window and of its caption bar.
#pragma once

#include "sdk/base/window/Window.h"

namespace VostGameSDK4th::Base::AppFrame {

class CGameWindow : public CWindow {
 public:
  CGameWindow() = default;
  ~CGameWindow() override;

  bool Create(CWindowInfo* info) override;
  void Destroy() override;
  bool IsActive() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool SetFullScreen(int bitDepth) override;

  // Told the new depth (0: windowed) after every successful full-screen change.
  virtual void NotifyOwner(int bitDepth);

 private:
  LRESULT CoverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnGameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommand(WPARAM command);
  bool EnterFullScreen(int bitDepth);
  bool LeaveFullScreen();
  void PaintBlack();
  void ShowCover();
  void HideCover();
  void CreateCover();
  void DestroyCover();

  bool m_IsMinimizedFromFullScreen = false;
  int m_SavedBitDepth = 0;
  bool m_IsCoverShown = false;
  bool m_EraseOnce = false;
  HWND m_hCover = nullptr;
  int m_CoverWidth = 0;
  int m_CoverHeight = 0;
  bool m_IsWindowActive = false;
  bool m_IsCoverActive = false;
  bool m_IsChangingMode = false;
};

}  // namespace VostGameSDK4th::Base::AppFrame
