// A one-line text field drawn with textures: the entered text, a blinking caret, and the input
// method's composition on a box at the caret, all drawn by the game. Text comes only as
// finished compositions of the input method; Backspace, Delete and the arrows edit it.
#pragma once

#include "sdk/base/window/WinMsgHook.h"
#include "sdk/base/window/WindowInterface.h"
#include "sdk/gamebase/text/StringTexture.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>
#include <string>

namespace VostGameSDK4th::GameBase {

class CEditTextTexture : public Base::AppFrame::IWinMsgHook, public ITask {
 public:
  // Hooks the window of the calling thread's application.
  CEditTextTexture();
  ~CEditTextTexture() override;
  CEditTextTexture(const CEditTextTexture&) = delete;
  CEditTextTexture& operator=(const CEditTextTexture&) = delete;

  // Gives the window its input context and opens the input method; the caret starts before
  // the first character.
  bool BeginInput();
  // Closes the input method and takes the window's input context away again.
  void EndInput();
  bool IsInputActive() const { return m_InputActive; }
  void GetText(std::string& text) const { text = m_Text; }
  // The caret keeps its column; the next caret update clamps it.
  void SetText(const std::string& text);
  void SetPosition(int x, int y);
  // Once a frame.
  void UpdateCaret() { _UpdateCaretPosition(); }
  void SetCaretColumn(int column);
  void ResetBlink();
  // The caret's colour; a caret texture that exists is filled with it at once.
  void SetCaretColor(DWORD color);
  DWORD GetCaretColor() const { return m_CaretColor; }
  // Taken when the caret texture is next made (when input begins).
  void SetCaretWidth(int width) { m_CaretWidth = width; }
  int GetCaretWidth() const { return m_CaretWidth; }

  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  // What tests look at.
  int GetCaretColumn() const { return m_Column; }
  POINT GetCaretPosition() const { return POINT{m_CaretX, m_CaretY}; }
  bool IsCaretShown() const { return m_CaretVisible && m_CaretAlpha != 0; }
  bool IsComposing() const { return m_Composing; }
  bool IsBoxShown() const { return m_BoxShown; }
  POINT GetBoxPosition() const { return POINT{m_BoxX, m_BoxY}; }
  int GetCompositionCursor() const { return m_CompositionCursor; }
  const std::string& GetComposition() const { return m_Composition; }
  CStringTexture& GetTextTexture() { return m_TextTexture; }
  CStringTexture& GetCompositionTexture() { return m_CompositionTexture; }

  // Shift-JIS positions counted in characters.
  static int _CountChars(const std::string& text);
  static size_t _ByteFromColumn(const std::string& text, int column);
  static int _ColumnFromByte(const std::string& text, size_t offset);

 private:
  LRESULT _OnKeyDown(HWND window, WPARAM key);
  void _OnEndComposition(HWND window);
  void _CreateCaret();
  void _UpdateBlink();
  void _Clamp();
  // Where the caret stands before `column` of `line` of a string texture; `text` tells the
  // entered text from the composition, `atEndLeft` is taken off x after a line's last character.
  POINT _CaretPoint(CStringTexture& texture, int line, int column, bool text, int atEndLeft);
  void _UpdateCaretPosition();
  void _UpdateCompositionPosition();
  void _SetComposition(const std::string& composition);
  void _ClearComposition();
  void _Erase(size_t from, size_t to);
  Base::AppFrame::CIME* _WindowIME();

  HWND m_hWnd;
  CStringTexture m_TextTexture;
  CStringTexture m_CompositionTexture;
  Base::Graphics::Graphics3D::CTextureMulti m_CaretTexture;
  Base::Graphics::Graphics3D::CTextureMulti m_BoxTexture;
  std::string m_Text;
  std::string m_Composition;
  bool m_InputActive = false;
  bool m_Composing = false;
  bool m_BoxShown = false;
  bool m_CaretVisible = false;
  DWORD m_CaretColor = 0xFF000000;
  int32_t m_BlinkPeriod = 30;
  int32_t m_Line = 0;
  int32_t m_Column = 0;
  int32_t m_BlinkCount = 0;
  int32_t m_CaretWidth = 2;
  int32_t m_CaretAlpha = 0;
  int32_t m_CaretX = 0, m_CaretY = 0;
  int32_t m_CompositionCursor = 0;
  DWORD m_BoxColor = 0xFFFFFFFF;
  int32_t m_BoxX = 0, m_BoxY = 0;
};

}  // namespace VostGameSDK4th::GameBase
