/*
 * Runs a one-line Shift-JIS text field that draws its own text, caret and input-method
 * composition. Window messages reach OnWindowMessage through a hook and count only between
 * BeginInput and EndInput, which also attach and detach the window's input context. The caret is a
 * column counted in characters, while edits work on the bytes of m_Text, so each edit converts
 * columns to byte offsets and passes the new string through SetText. A composition is kept apart,
 * shown on a box at the caret, and merged into the text when it ends. Draw uses stored positions,
 * so a change of text or caret must be followed by _UpdateCaretPosition.
 */
#include "sdk/gamebase/text/EditTextTexture.h"

#include "platform/win32/imm/Imm.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/window/Window.h"

#include <algorithm>

namespace VostGameSDK4th::GameBase {

using Base::AppFrame::CAppManager;

namespace {

// Counted in bytes: 34 single-byte characters or 17 double-byte ones.
constexpr int kMaxBytes = 34;
constexpr int kFontHeight = 24;
constexpr DWORD kDrawColor = 0xFF000000;  // box and caret draw black
// Far outside every screen: the field draws the composition itself.
constexpr LONG kHiddenPoint = static_cast<LONG>(0xEFFFFFFF);

// Each character's first byte, in order.
template <class Visit>
void ForEachChar(const std::string& text, Visit visit) {
  // The visitor gets the byte offset and the column, and returns false to stop. For "a", a
  // double-byte character and "b" the calls are (0, 0), (1, 1) and (3, 2).
  int column = 0;
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(text))
    if (!visit(c.at, column++)) return;
}

void SetupString(CStringTexture& texture, DWORD color) {
  texture.SetMaxLineNum(1);
  texture.SetMaxCharNum(kMaxBytes);
  texture.GetFont()->m_Width = 0;
  texture.GetFont()->m_Height = kFontHeight;
  texture.GetFont()->m_TextColor = color;
  texture.SetFontQuality(2);
  texture.SetFontType(2);
}

// With the window's input context, if it has one.
template <class Use>
void WithContext(HWND window, Use use) {
  HIMC context = ImmGetContext(window);
  // A window has no context while none is associated with it, as after EndInput; the action is
  // then skipped.
  if (!context) return;
  use(context);
  ImmReleaseContext(window, context);
}

void SetCompositionWindow(HIMC context, DWORD style, LONG x, LONG y) {
  COMPOSITIONFORM form{};
  form.dwStyle = style;
  form.ptCurrentPos = POINT{x, y};
  ImmSetCompositionWindow(context, &form);
}

std::string ReadComposition(HIMC context, DWORD index) {
  // With no buffer the call returns the size in bytes, or a negative error code; both an error and
  // an empty string give an empty result.
  const LONG size = ImmGetCompositionStringA(context, index, nullptr, 0);
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  const LONG read = ImmGetCompositionStringA(context, index, text.data(), static_cast<DWORD>(size));
  // The second call can fail or return fewer bytes, so the length is taken from it and kept within
  // the buffer.
  text.resize(static_cast<size_t>(std::clamp<LONG>(read, 0, size)));
  return text;
}

}  // namespace

int CEditTextTexture::_CountChars(const std::string& text) {
  int count = 0;
  ForEachChar(text, [&](size_t, int) { return ++count, true; });
  return count;
}

// The column after the last character gives the text size, so it can serve as the end of a range.
// Any other column outside the text gives 0. With "a", a double-byte character and "b", column 2
// gives 3, column 3 gives 4 and column 4 gives 0.
size_t CEditTextTexture::_ByteFromColumn(const std::string& text, int column) {
  size_t found = 0;
  bool matched = false;
  ForEachChar(text, [&](size_t at, int index) {
    if (index == column) found = at, matched = true;
    return !matched;
  });
  if (matched) return found;
  return column == _CountChars(text) ? text.size() : 0;
}

// The reverse of _ByteFromColumn. An offset inside a double-byte character matches no first byte
// and gives 0: in the same four-byte text, 3 gives column 2, 4 gives column 3 and 2 gives 0.
int CEditTextTexture::_ColumnFromByte(const std::string& text, size_t offset) {
  int found = 0;
  bool matched = false;
  ForEachChar(text, [&](size_t at, int index) {
    if (at == offset) found = index, matched = true;
    return !matched && at < offset;
  });
  if (matched) return found;
  return offset == text.size() ? _CountChars(text) : 0;
}

CEditTextTexture::CEditTextTexture() : m_hWnd(CAppManager::GetInstance()->GetHWnd()) {
  CAppManager::GetInstance()->AddWinMsgHook(this);
  _ClearComposition();
  SetupString(m_TextTexture, 0xFFFFFF);
  SetupString(m_CompositionTexture, 0x32FFFF);
  // Placing the caret reads the font height and the margins, so both textures are set up before
  // this.
  SetPosition(0, 0);
  m_TextTexture.SetAlpha(256);
  SetText("");
}

// The hook was registered with this object's address, so it has to go before the object does.
CEditTextTexture::~CEditTextTexture() { CAppManager::GetInstance()->RemoveWinMsgHook(this); }

Base::AppFrame::CIME* CEditTextTexture::_WindowIME() {
  Base::AppFrame::IAppBase* app = CAppManager::GetInstance()->GetAppBase();
  Base::AppFrame::IWindow* window = app ? app->GetWindow() : nullptr;
  return window ? window->GetIME() : nullptr;
}

bool CEditTextTexture::BeginInput() {
  // The window runs without an input context except while text is taken.
  Base::AppFrame::CIME* ime = _WindowIME();
  if (ime && ime->GetSavedContext()) {
    ImmAssociateContext(m_hWnd, ime->GetSavedContext());
    ime->SetSavedContext(nullptr);
  }
  // Set before _UpdateCompositionPosition runs below, because that passes the candidate area to
  // the input method only while input is active.
  m_InputActive = true;
  m_Composing = m_BoxShown = false;
  m_Line = m_Column = 0;
  m_CompositionCursor = 0;
  _CreateCaret();
  m_CaretVisible = true;
  m_BlinkCount = 0;
  m_CaretAlpha = 255;
  _UpdateCaretPosition();
  SetCaretColumn(0);
  _UpdateCaretPosition();
  WithContext(m_hWnd, [](HIMC context) {
    // Cancels a composition left from before, so that input starts empty.
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmSetOpenStatus(context, TRUE);
    SetCompositionWindow(context, CFS_FORCE_POSITION, kHiddenPoint, kHiddenPoint);
  });
  // The candidate list of the first composition opens at the caret too.
  _UpdateCompositionPosition();
  return true;
}

void CEditTextTexture::EndInput() {
  // Cleared before the composition is cancelled below, so messages caused by the cancellation are
  // ignored and add nothing to the text.
  m_InputActive = m_Composing = m_BoxShown = false;
  m_BoxTexture.Release();
  m_CompositionTexture.Clear();
  m_Composition.clear();
  m_CaretTexture.Release();
  WithContext(m_hWnd, [](HIMC context) {
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    SetCompositionWindow(context, CFS_DEFAULT, 0, 0);
    ImmSetOpenStatus(context, FALSE);
  });
  Base::AppFrame::CIME* ime = _WindowIME();
  // ImmAssociateContext returns the context it replaces, which is kept for the next BeginInput.
  // Without the check a second EndInput would overwrite it with null. This comes last because the
  // calls above still need the context.
  if (ime && !ime->GetSavedContext()) ime->SetSavedContext(ImmAssociateContext(m_hWnd, nullptr));
}

// Leaves the caret where it is: a caller that changes the length sets the column afterwards, since
// the limit comes from the new text.
void CEditTextTexture::SetText(const std::string& text) {
  m_TextTexture.SetText(text);
  m_TextTexture.Show();
  m_Text = text;
}

void CEditTextTexture::SetPosition(int x, int y) {
  m_TextTexture.SetPosition(x, y);
  _UpdateCaretPosition();
  _UpdateCompositionPosition();
}

void CEditTextTexture::_Clamp() {
  const int lines = m_TextTexture.GetLineCount();
  if (m_Line >= lines - 1) m_Line = lines - 1;
  // With no lines the step above gives -1, which is raised to 0 here.
  m_Line = std::max(m_Line, 0);
  // The count itself is allowed: it is the place after the last character.
  m_Column = std::max(std::min(m_Column, m_TextTexture.GetCharCount(m_Line)), 0);
  m_CompositionCursor = std::max(std::min(m_CompositionCursor, m_CompositionTexture.GetCharCount(0)), 0);
}

void CEditTextTexture::SetCaretColumn(int column) {
  m_Line = 0;
  m_Column = column;
  _Clamp();
}

void CEditTextTexture::ResetBlink() {
  m_CaretVisible = true;
  m_BlinkCount = 0;
  m_CaretAlpha = 255;
  _UpdateCaretPosition();
}

void CEditTextTexture::SetCaretColor(DWORD color) {
  m_CaretColor = color;
  // The texture exists only during input; otherwise the stored color is used when _CreateCaret
  // makes it.
  if (m_CaretTexture.IsCreated()) m_CaretTexture.Fill(color);
}

void CEditTextTexture::_CreateCaret() {
  m_CaretTexture.Release();
  int margin[2];
  m_TextTexture.GetDrawMargin(margin);
  const int height = m_TextTexture.GetFont()->m_Height + margin[1];
  if (!m_CaretTexture.Create(m_CaretWidth, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false))
    m_CaretTexture.Release();
  else
    m_CaretTexture.Fill(m_CaretColor);
}

// Shown for 31 updates after a reset, then hidden for 30, and so on.
void CEditTextTexture::_UpdateBlink() {
  if (!m_CaretVisible) return;
  if (m_BlinkCount > 2 * m_BlinkPeriod) {
    // This update already shows the caret and stands for count 0, so counting goes on from 1 and
    // the visible part stays m_BlinkPeriod + 1 updates long.
    m_BlinkCount = 1;
    m_CaretAlpha = 255;
  } else {
    if (m_BlinkCount > m_BlinkPeriod) m_CaretAlpha = 0;
    ++m_BlinkCount;
  }
}

// Gives the left edge of the character at the column, or the right edge of the last character when
// the column is at the end, moved left by atEndLeft. An empty line has no character to measure, so
// the texture's own position is used. The column must be clamped first, because the end case reads
// column - 1.
POINT CEditTextTexture::_CaretPoint(CStringTexture& texture, int line, int column, bool text, int atEndLeft) {
  int point[2];
  const int count = texture.GetCharCount(line);
  if (column < count) {
    texture.GetCharPosition(line, column, point);
    return POINT{point[0], point[1]};
  }
  if (count > 0) {
    int size[2];
    texture.GetCharPosition(line, column - 1, point);
    texture.GetCharSize(line, column - 1, size);
    return POINT{point[0] + size[0] + texture.GetCharInterval() - atEndLeft, point[1]};
  }
  texture.GetPosition(point);
  if (!text) return POINT{point[0], point[1]};
  int margin[2];
  texture.GetDrawMargin(margin);
  // Row 0 starts at the texture's y less the top margin; each further row adds the font height and
  // the line interval.
  const int y = (texture.GetFont()->m_Height + texture.GetLineInterval()) * line + point[1] - margin[1];
  return POINT{point[0], y};
}

void CEditTextTexture::_UpdateCaretPosition() {
  _Clamp();
  // While the box is shown, the caret moves inside the composition; otherwise it stands in the
  // text.
  const POINT caret = m_BoxShown ? _CaretPoint(m_CompositionTexture, 0, m_CompositionCursor, false, 0)
                                 : _CaretPoint(m_TextTexture, m_Line, m_Column, true, 0);
  m_CaretX = caret.x;
  m_CaretY = caret.y;
}

void CEditTextTexture::_UpdateCompositionPosition() {
  _Clamp();
  int margin[2];
  m_TextTexture.GetDrawMargin(margin);
  const POINT at = _CaretPoint(m_TextTexture, m_Line, m_Column, true, margin[0]);
  m_CompositionTexture.SetPosition(at.x, at.y + margin[1]);
  m_BoxX = at.x;
  m_BoxY = at.y - margin[1];
  // The input method's candidate list opens next to the box.
  const SIZE box = m_BoxTexture.GetSize();
  // The area is at least one text line high and one caret wide, even when the box has no size.
  const LONG height = std::max<LONG>(box.cy, m_TextTexture.GetFont()->m_Height + 2 * margin[1]);
  const RECT area{m_BoxX, m_BoxY, m_BoxX + std::max<LONG>(box.cx, m_CaretWidth), m_BoxY + height};
  if (m_InputActive) VostImmSetCandidateRect(m_hWnd, &area);
}

void CEditTextTexture::_SetComposition(const std::string& composition) {
  // Must come before GetSize, which measures the new string for the box. The box in turn must
  // exist before _UpdateCompositionPosition, which reads its size.
  m_CompositionTexture.SetText(composition);
  m_CompositionTexture.Show();
  m_Composition = composition;
  int size[2], margin[2], position[2];
  m_CompositionTexture.GetSize(size);
  m_TextTexture.GetDrawMargin(margin);
  m_BoxTexture.Release();
  if (m_BoxTexture.Create(size[0], size[1] + 2 * margin[1], D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false))
    m_BoxTexture.Fill(m_BoxColor);
  m_CompositionTexture.GetPosition(position);
  m_BoxX = position[0];
  m_BoxY = position[1] - margin[1];
  _UpdateCompositionPosition();
}

void CEditTextTexture::_ClearComposition() {
  m_BoxTexture.Release();
  m_CompositionTexture.Clear();
  m_Composition.clear();
}

void CEditTextTexture::Update() {
  _UpdateBlink();
  m_TextTexture.Update();
  m_CompositionTexture.Update();
  // _OnEndComposition leaves the box shown, and it goes here, one update later. Until then
  // _OnKeyDown still ignores the editing keys.
  if (!m_Composing && m_BoxShown) m_BoxShown = false;
}

void CEditTextTexture::Draw() {
  m_TextTexture.Draw();
  // The box covers the text beneath it, so it is drawn after the text and before the composition
  // and the caret.
  if (m_BoxShown) m_BoxTexture.Draw(static_cast<float>(m_BoxX), static_cast<float>(m_BoxY), kDrawColor);
  m_CompositionTexture.Draw();
  if (m_CaretVisible && m_CaretAlpha != 0)
    m_CaretTexture.Draw(static_cast<float>(m_CaretX), static_cast<float>(m_CaretY), kDrawColor);
}

void CEditTextTexture::Restore() {
  m_TextTexture.Restore();
  m_CompositionTexture.Restore();
  // The caret and the box are in D3DPOOL_DEFAULT, whose contents do not survive a device reset, so
  // both are filled again.
  m_CaretTexture.Fill(m_CaretColor);
  if (m_BoxShown) m_BoxTexture.Fill(m_BoxColor);
}

// Removes the bytes from "from" up to but not including "to".
void CEditTextTexture::_Erase(size_t from, size_t to) {
  std::string text = m_Text;
  text.erase(from, to - from);
  SetText(text);
}

LRESULT CEditTextTexture::_OnKeyDown(HWND window, WPARAM key) {
  WithContext(window, [](HIMC context) {
    // Opens the input method again if it was closed during input.
    if (!ImmGetOpenStatus(context)) ImmSetOpenStatus(context, TRUE);
  });
  if (m_BoxShown) return 0;  // the input method edits its composition
  switch (key) {
    case VK_BACK:
      ResetBlink();
      if (m_Column > 0) {
        // Both offsets are taken before the caret moves. With the caret at column 2, after "a" and
        // a double-byte character, bytes 1 and 2 go, which is one whole character.
        _Erase(_ByteFromColumn(m_Text, m_Column - 1), _ByteFromColumn(m_Text, m_Column));
        SetCaretColumn(m_Column - 1);
        _UpdateCaretPosition();
      }
      return 1;
    case VK_LEFT:
    case VK_RIGHT:
      ResetBlink();
      // May ask for -1 or one past the end; SetCaretColumn brings it back into range.
      SetCaretColumn(m_Column + (key == VK_LEFT ? -1 : 1));
      _UpdateCaretPosition();
      return 1;
    case VK_DELETE:
      ResetBlink();
      // At the end of the text there is nothing to delete. Otherwise the caret keeps its column
      // and the following characters move up to it.
      if (m_Column < m_TextTexture.GetCharCount(0))
        _Erase(_ByteFromColumn(m_Text, m_Column), _ByteFromColumn(m_Text, m_Column + 1));
      return 1;
    default: return 0;
  }
}

void CEditTextTexture::_OnEndComposition(HWND window) {
  m_Composing = false;
  m_CompositionCursor = 0;
  HIMC context = ImmGetContext(window);
  // Empty when the composition was cancelled; the text then stays as it was.
  const std::string result = ReadComposition(context, GCS_RESULTSTR);
  std::string text = m_Text;
  text.insert(_ByteFromColumn(text, m_Column), result);
  // The limit is in bytes and the cut is made at the end of the whole text, so an insertion in the
  // middle pushes out the last characters, not the new ones.
  if (text.size() > static_cast<size_t>(m_TextTexture.GetMaxCharNum()))
    text.resize(vost::kernel::ShiftJisFittingLength(text, static_cast<size_t>(m_TextTexture.GetMaxCharNum())));
  SetText(text);
  _SetComposition("");
  // Needs the new text in the texture, because the column is clamped to its character count. This
  // also holds the caret at the end when part of the result was cut off.
  SetCaretColumn(m_Column + _CountChars(result));
  _UpdateCaretPosition();
  if (context) ImmReleaseContext(window, context);
  // The caret is placed on the text, not on the composition; the next update hides the box.
  const bool boxShown = m_BoxShown;
  m_BoxShown = false;
  ResetBlink();
  SetCaretColumn(m_Column);
  _UpdateCaretPosition();
  m_BoxShown = boxShown;
}

LRESULT CEditTextTexture::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_InputActive) return 0;
  switch (message) {
    case WM_KEYDOWN: return _OnKeyDown(window, wParam);
    case WM_IME_STARTCOMPOSITION:
      // Set before _UpdateCompositionPosition and kept until the end message, so keys and the
      // caret belong to the composition meanwhile.
      m_Composing = m_BoxShown = true;
      m_CompositionCursor = 0;
      _ClearComposition();
      _UpdateCompositionPosition();
      return 1;
    case WM_IME_COMPOSITION: {
      HIMC context = ImmGetContext(window);
      // One message can carry both flags. The string is stored first, because the cursor offset
      // below is looked up in m_Composition.
      if (lParam & GCS_COMPSTR) _SetComposition(ReadComposition(context, GCS_COMPSTR));
      if (lParam & GCS_CURSORPOS) {
        const LONG cursor = ImmGetCompositionStringA(context, GCS_CURSORPOS, nullptr, 0);
        // The low 16 bits hold the cursor as a byte offset: after one of two double-byte
        // characters it is 2, which is column 1.
        m_CompositionCursor = _ColumnFromByte(m_Composition, static_cast<size_t>(cursor & 0xFFFF));
        _UpdateCaretPosition();
      }
      if (context) ImmReleaseContext(window, context);
      return 1;
    }
    case WM_IME_ENDCOMPOSITION: _OnEndComposition(window); return 1;
    case WM_IME_SETCONTEXT: return 1;  // the input method sets up none of its own windows
    // Takes the notices for opening and closing the status window and for opening, changing and
    // closing the candidate list; other notices give 0.
    case WM_IME_NOTIFY: return wParam >= IMN_CLOSESTATUSWINDOW && wParam <= IMN_OPENCANDIDATE ? 1 : 0;
    default: return 0;
  }
}

}  // namespace VostGameSDK4th::GameBase
