// Clickable image buttons. The owner feeds a button the cursor and the click of each frame
// (UpdateCursor), then calls Update and draws it, and reads its one-frame flags afterwards.
// Five states pick the cell drawn: 0 normal, 1 over, 2 checked, 3 checked and over, 4 disabled.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/texture/DivideTexture.h"

#include <cstdint>

namespace VostGameSDK4th::GameBase {

class IButton {
 public:
  virtual void Release() = 0;
  virtual bool IsCreate() = 0;
  virtual void SetEnableCheck(bool enable) = 0;
  virtual void SetEnableUncheck(bool enable) = 0;
  virtual bool IsEnableCheck() = 0;
  virtual bool IsEnableUncheck() = 0;
  virtual void SetAutoUncheck(bool autoUncheck) = 0;
  virtual void SetAutoUncheckFrame(int frames) = 0;
  virtual bool IsAutoUncheck() = 0;
  virtual int GetAutoUncheckFrame() = 0;
  virtual void SetPixelHitTest(bool pixel) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void GetPosition(int* x, int* y) = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual void SetHitRect(int left, int top, int right, int bottom) = 0;
  virtual RECT GetHitRect() = 0;
  // True when the click checked or unchecked the button.
  virtual bool UpdateCursor(int x, int y, bool click) = 0;
  virtual void Update() = 0;
  virtual void DrawTransform(DWORD color, const D3DMATRIX& matrix) = 0;
  virtual void Draw(DWORD color) = 0;
  // After a device reset: made again with the visible state kept.
  virtual void Recreate() = 0;
  virtual bool IsActiveHit(int x, int y) = 0;
  virtual bool IsOver() = 0;
  virtual bool IsHit(int x, int y) = 0;
  virtual bool IsEnter() = 0;
  virtual bool IsCheck() = 0;
  virtual bool IsOnCheck() = 0;
  virtual bool IsOnUncheck() = 0;
  virtual bool IsDisable() = 0;
  virtual void Check() = 0;
  virtual void Uncheck() = 0;
  virtual void Disable() = 0;
  virtual ~IButton() = default;
};

// The state, settings and click rules that every button shares; the kinds differ in their
// images and in how they draw.
class CButtonCore : public IButton {
 public:
  bool IsCreate() override { return _Cells().texture != nullptr; }
  void SetEnableCheck(bool enable) override { m_EnableCheck = enable; }
  void SetEnableUncheck(bool enable) override { m_EnableUncheck = enable; }
  bool IsEnableCheck() override { return m_EnableCheck; }
  bool IsEnableUncheck() override { return m_EnableUncheck; }
  void SetAutoUncheck(bool autoUncheck) override { m_AutoUncheck = autoUncheck; }
  void SetAutoUncheckFrame(int frames) override { m_AutoUncheckFrame = frames; }
  bool IsAutoUncheck() override { return m_AutoUncheck; }
  int GetAutoUncheckFrame() override { return m_AutoUncheckFrame; }
  void SetPixelHitTest(bool pixel) override { m_PixelHitTest = pixel; }
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetHitRect(int left, int top, int right, int bottom) override;
  RECT GetHitRect() override { return m_HitRect; }
  bool UpdateCursor(int x, int y, bool click) override;
  void Draw(DWORD color) override;
  bool IsActiveHit(int x, int y) override { return _CanReact() && _HitTest(x, y); }
  bool IsOver() override { return m_Over && _CanReact(); }
  bool IsHit(int x, int y) override { return _HitTest(x, y); }
  bool IsEnter() override { return m_Enter; }
  bool IsCheck() override { return IsCreate() && m_Check; }
  bool IsOnCheck() override { return IsCreate() && m_OnCheck; }
  bool IsOnUncheck() override { return IsCreate() && m_OnUncheck; }
  bool IsDisable() override { return IsCreate() && m_Disable; }
  void Check() override;
  void Uncheck() override;
  void Disable() override;

  virtual bool _HitTest(int x, int y);
  virtual bool _PixelHitTest(int x, int y);

 protected:
  static constexpr int kNoHitRect = -99999;
  // The divided texture whose cells show the states.
  virtual CDivideTexture& _Cells() = 0;
  // Forgets the images and the state; the settings stay.
  void _ReleaseState();
  bool _CanReact();
  int _StateShown();
  // The push-button release; true when it released the button.
  bool _AutoUncheckStep();
  // One cell at the position under the matrix; the identity takes the plain rectangle draw.
  void _DrawCell(CDivideTexture& cells, DWORD color, const D3DMATRIX& matrix, int col, int row);

  // What a re-creation keeps.
  struct Kept {
    bool over, enter, check, onCheck, onUncheck, disable;
    RECT hitRect;
    int x, y;
  };
  Kept _Keep();
  void _PutBack(const Kept& kept);

  int32_t m_StateCells[5][2] = {};
  int32_t m_PosX = 0, m_PosY = 0;
  RECT m_HitRect{kNoHitRect, kNoHitRect, kNoHitRect, kNoHitRect};
  bool m_EnableCheck = true;
  bool m_EnableUncheck = false;
  bool m_AutoUncheck = false;
  int32_t m_AutoUncheckFrame = 7;
  bool m_PixelHitTest = false;
  bool m_Over = false;
  bool m_Enter = false;
  bool m_Check = false;
  bool m_OnCheck = false;
  bool m_OnUncheck = false;
  bool m_Disable = false;
  int32_t m_AutoUncheckCount = 0;
};

// One divided texture whose five state cells are given at creation.
class CButton : public CButtonCore {
 public:
  using ITexture = CDivideTexture::ITexture;

  // cells: column and row for the states 0 to 4.
  virtual bool Create(ITexture* texture, int cols, int rows, int col0, int row0, int col1, int row1, int col2,
                      int row2, int col3, int row3, int col4, int row4);
  void Release() override;
  void GetSize(int* width, int* height) override;
  void Update() override;
  void DrawTransform(DWORD color, const D3DMATRIX& matrix) override;
  void Recreate() override;

 protected:
  CDivideTexture& _Cells() override { return m_Cells; }

  ITexture* m_SourceTexture = nullptr;
  CDivideTexture m_Cells;
  int32_t m_Cols = 0, m_Rows = 0;
};

// A button that plays a short squash-and-stretch pulse when the cursor enters it.
class CButtonEx : public CButton {
 public:
  void Update() override;
  void DrawTransform(DWORD color, const D3DMATRIX& matrix) override;

 private:
  bool m_Pulse = false;
  Base::Math::CLinearCounter m_PulseCounter;
};

// A frame image in five state rows with a label (the mark) on top. Mode 0: the over cells
// animate through the frame's columns; mode 1: the frame pulses while the cursor is over it.
class CButton3 : public CButtonCore {
 public:
  using ITexture = CDivideTexture::ITexture;

  virtual bool Create(ITexture* frame, int cols, int rows, ITexture* mark, int markCols, int markRows, int markCol,
                      int markRow, bool second);
  void Release() override;
  void GetSize(int* width, int* height) override;
  void Update() override;
  void DrawTransform(DWORD color, const D3DMATRIX& matrix) override;
  void Recreate() override;
  void Disable() override;

  // Set by the owner before Create: the window's client size (only the width is read), the
  // mode, and whether the frame shows only in the states 1 to 3.
  void SetScreenSize(int width, int height);
  void SetMode(int mode) { m_Mode = mode; }
  void SetFrameOnlyActive(bool frameOnly) { m_FrameOnlyActive = frameOnly; }
  // The owner's opening or closing (1 or 3): the pulsing look then draws with the colour the
  // owner passes, its alpha scaling the button's own, so the button fades with the window
  // around it.
  void SetFadeState(int state) { m_FadeState = state; }

 protected:
  CDivideTexture& _Cells() override { return m_Frame; }

 private:
  void _HoverAnimation();
  void _PulseUpdate();
  void _ResetPulse();
  bool _FrameShown(int state) { return !m_FrameOnlyActive || (state >= 1 && state <= 3); }
  void _DrawMode0(DWORD color, const D3DMATRIX& matrix);
  void _DrawMode1(DWORD color, const D3DMATRIX& matrix);

  ITexture* m_SourceTexture = nullptr;
  CDivideTexture m_Frame;
  CDivideTexture m_Second;
  int32_t m_Cols = 0, m_Rows = 0;
  ITexture* m_MarkSource = nullptr;
  CDivideTexture m_Mark;
  int32_t m_MarkCols = 0, m_MarkRows = 0;
  int32_t m_MarkCell[2] = {0, 0};
  int32_t m_ScreenWidth = 0, m_ScreenHeight = 0;
  Base::Math::CLinearCounter m_AnimeCounter;
  int32_t m_AnimeColumn = 0;
  int32_t m_ColumnCount = 0;
  bool m_FrameOnlyActive = false;
  bool m_SecondImage = false;
  int32_t m_Mode = 0;
  float m_PulseScale = 0.0f;
  bool m_PulseActive = false;
  float m_PulseAlpha = 0.0f;
  int32_t m_PulsePhase = 0;
  bool m_PulseTouched = false;
  int32_t m_FadeState = 0;
};

}  // namespace VostGameSDK4th::GameBase
