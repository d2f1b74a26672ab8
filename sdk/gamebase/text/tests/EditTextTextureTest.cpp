/*
 * Tests a text-entry field in a window, together with the input method and the frame it is drawn
 * into. Tests start input, then send window messages directly or queue text events and pump them,
 * and read back the text, the caret, the composition box and, at the end, the pixels. Text arrives
 * as UTF-8 and is checked as Shift-JIS, while caret columns count characters and not bytes.
 * BeginInput has to come first, since before it and after EndInput the field leaves keys
 * unhandled.
 */
#include <gtest/gtest.h>

#include "platform/win32/imm/Imm.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/gamebase/text/EditTextTexture.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace GameBaseTesting {
namespace {

using VostGameSDK4th::GameBase::CEditTextTexture;
using VostGameSDK4th::GameBase::CStringTexture;

// UTF-8 as typed, and the Shift-JIS the field keeps.
const char* const kKanaUtf8 = "\xe3\x81\x8b\xe3\x81\xaa";  // かな
const std::string kKan = "\x8a\xbf";                       // 漢
const char* const kKanUtf8 = "\xe6\xbc\xa2";

// The base fixture comes up first and the field last, once the window is open and active. Teardown
// runs the other way, so input ends before the base fixture goes.
class EditTextTextureTest : public Graphics3DTesting::GraphicsFixture {
 protected:
  static constexpr int kWidth = 320, kHeight = 64;

  void SetUp() override {
    GraphicsFixture::SetUp();
    UseMachine(Graphics3DTesting::Machine());
    m_App = std::make_unique<Graphics3DTesting::TestApp>();
    ASSERT_TRUE(m_App->Open("EditTextTextureTest", kWidth, kHeight));
    Activate();
    m_Frame = std::make_unique<Graphics3DTesting::G3D::CDirect3DDrawFrame>();
    m_Field = std::make_unique<CEditTextTexture>();
    m_Field->SetPosition(8, 16);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp has returned early, so the field may still be
    // null here.
    if (m_Field && m_Field->IsInputActive()) m_Field->EndInput();
    m_Field.reset();
    GraphicsFixture::TearDown();
  }

  // SendMessage returns only once the window procedure has answered, so the tests read the result
  // as a verdict on the message: 1 for handled, 0 for left alone.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(Window(), message, wParam, lParam);
  }
  LRESULT Key(WPARAM key) { return Send(WM_KEYDOWN, key, 1); }
  // Through SDL's text events, as an input method delivers them.
  void Compose(const char* utf8, int cursor) {
    VostInjectComposition(Window(), utf8, cursor);
    VostPumpMessages();
  }
  void Commit(const char* utf8) {
    VostInjectText(Window(), utf8);
    VostPumpMessages();
  }
  std::string Text() {
    std::string text;
    m_Field->GetText(text);
    return text;
  }
  // Left edge of a character of the entered text.
  int CharX(int index) {
    int point[2];
    // EXPECT and not ASSERT, as gtest's fatal checks return without a value and so compile only in
    // void functions.
    EXPECT_TRUE(m_Field->GetTextTexture().GetCharPosition(0, index, point));
    return point[0];
  }

  // Draws the field over a dark frame and answers its pixels; with $VOST_TEST_PICTURES naming a
  // folder, the frame is kept there as a BMP for a person to look at.
  std::vector<uint32_t> DrawFrame(const std::string& name) {
    EXPECT_TRUE(Device()->ClearTarget(0xFF203040));
    EXPECT_TRUE(m_Frame->BeginScene());
    m_Field->Draw();
    EXPECT_TRUE(m_Frame->EndScene());
    std::vector<uint32_t> pixels = ReadTarget();
    // Not kept by default: a fixed name in the shared temporary folder would meet another suite's.
    if (const char* pictures = std::getenv("VOST_TEST_PICTURES")) SavePicture(std::string(pictures) + "/" + name, pixels);
    return pixels;
  }

  static void SavePicture(const std::string& path, const std::vector<uint32_t>& pixels) {
    std::vector<std::vector<bmpfixture::Pixel>> rows(kHeight, std::vector<bmpfixture::Pixel>(kWidth));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Pixels lie row after row, 320 to a row, with blue in the low byte: the clear colour
        // 0xFF203040 becomes 0x40, 0x30, 0x20, and its alpha is dropped.
        const uint32_t p = pixels[size_t(y) * kWidth + x];
        rows[y][x] = bmpfixture::Pixel{BYTE(p), BYTE(p >> 8), BYTE(p >> 16), 0};
      }
    const std::vector<BYTE> bmp = bmpfixture::MakeBmp(rows, 24);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    const bool written = std::fwrite(bmp.data(), 1, bmp.size(), out) == bmp.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // data that failed to leave the buffer.
    EXPECT_TRUE(std::fclose(out) == 0 && written) << path;
  }

  std::unique_ptr<CEditTextTexture> m_Field;
};

// What the input-method calls last asked of SDL.
VostImeRecord ImeRecord() {
  VostImeRecord record{};
  VostGetImeRecord(&record);
  return record;
}

TEST_F(EditTextTextureTest, InputGivesTheWindowItsContextAndTakesItAway) {
  EXPECT_EQ(ImmGetContext(Window()), nullptr) << "the window runs without an input context";
  EXPECT_FALSE(ImeRecord().textInputActive) << "the game's keys pass by the input method";
  EXPECT_EQ(Key(VK_BACK), 0) << "nothing is handled before input starts";
  // A place other than the fixture's 8, 16, so that the 37 read back below comes from this call;
  // with no text the caret stands at the field's left edge.
  m_Field->SetPosition(37, 21);
  ASSERT_TRUE(m_Field->BeginInput());
  HIMC context = ImmGetContext(Window());
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(ImeRecord().textInputActive);
  const VostImeRecord begun = ImeRecord();
  ASSERT_TRUE(begun.rectSet);
  EXPECT_EQ(begun.rect.left, m_Field->GetCaretPosition().x) << "the candidate list opens at the caret";
  EXPECT_EQ(begun.rect.left, 37);
  // The context is either on the window or in the saved slot: null here during input, and the same
  // handle again after EndInput.
  EXPECT_EQ(m_App->window.GetIME()->GetSavedContext(), nullptr);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_FORCE_POSITION));
  // Negative as a signed 32-bit LONG, -268435457, which puts the system's own composition window
  // far outside the client area.
  EXPECT_EQ(form.ptCurrentPos.x, static_cast<LONG>(0xEFFFFFFF));
  EXPECT_EQ(Send(WM_IME_SETCONTEXT, TRUE, ISC_SHOWUIALL), 1);
  EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE), 1);
  EXPECT_EQ(Send(WM_IME_NOTIFY, 8), 0);

  m_Field->EndInput();
  EXPECT_EQ(ImmGetContext(Window()), nullptr);
  EXPECT_FALSE(ImeRecord().textInputActive);
  EXPECT_EQ(m_App->window.GetIME()->GetSavedContext(), context);
  EXPECT_FALSE(ImmGetOpenStatus(context));
  // The forced position must not outlive the input, so the context goes back to the default style
  // and is closed.
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_DEFAULT));
  EXPECT_EQ(Key(VK_LEFT), 0);
}

TEST_F(EditTextTextureTest, CaretStartsBeforeTheFirstCharacterAndMovesWithTheKeys) {
  m_Field->SetText("AB");
  ASSERT_TRUE(m_Field->BeginInput());
  EXPECT_EQ(m_Field->GetCaretColumn(), 0);
  EXPECT_EQ(m_Field->GetCaretPosition().x, CharX(0));
  EXPECT_EQ(Key(VK_RIGHT), 1);
  EXPECT_EQ(m_Field->GetCaretPosition().x, CharX(1));
  // Two presses with one step left: column 1 goes to 2 and stays there, and the press that moves
  // nothing still counts as handled.
  EXPECT_EQ(Key(VK_RIGHT), 1);
  EXPECT_EQ(Key(VK_RIGHT), 1);
  EXPECT_EQ(m_Field->GetCaretColumn(), 2) << "clamped to the end";
  // No character stands at index 2, so the end position is the last character's left edge plus its
  // width.
  int size[2];
  m_Field->GetTextTexture().GetCharSize(0, 1, size);
  EXPECT_EQ(m_Field->GetCaretPosition().x, CharX(1) + size[0]);

  EXPECT_EQ(Key(VK_DELETE), 1) << "Delete at the end";
  EXPECT_EQ(Text(), "AB");
  EXPECT_EQ(Key(VK_BACK), 1);
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(m_Field->GetCaretColumn(), 1);
  EXPECT_EQ(Key(VK_LEFT), 1);
  EXPECT_EQ(Key(VK_BACK), 1) << "Backspace at column 0";
  EXPECT_EQ(Text(), "A");
  EXPECT_EQ(Key(VK_DELETE), 1);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Key(VK_RETURN), 0);
}

// Letters typed faster than the game's frames all wait in the queue together: none may be lost
// or repeated. A key the next frame (the box of the last one-step composition hidden by then)
// edits where the letters left the caret.
TEST_F(EditTextTextureTest, FastTypingKeepsEveryLetterInOrder) {
  m_Field->SetText("");
  ASSERT_TRUE(m_Field->BeginInput());
  for (const char* letter : {"t", "o", "w", "e", "r", "x"}) VostInjectText(Window(), letter);
  VostPumpMessages();
  EXPECT_EQ(Text(), "towerx");
  m_Field->Update();
  // The key removes the x; then the space, the composition with its result, and the mark follow in
  // the same pump. The caret ends at column 8, five letters plus three characters, though the text
  // holds 9 bytes.
  VostInjectKey(Window(), VK_BACK, true);
  VostInjectKey(Window(), VK_BACK, false);
  VostInjectText(Window(), " ");
  VostInjectComposition(Window(), kKanaUtf8, 2);
  VostInjectText(Window(), kKanUtf8);
  VostInjectText(Window(), "!");
  VostPumpMessages();
  EXPECT_EQ(Text(), "tower " + kKan + "!");
  EXPECT_EQ(m_Field->GetCaretColumn(), 8);
  EXPECT_FALSE(m_Field->IsComposing());
}

TEST_F(EditTextTextureTest, CompositionIsDrawnOnItsBoxAtTheCaret) {
  m_Field->SetText("AB");
  ASSERT_TRUE(m_Field->BeginInput());
  Key(VK_RIGHT);
  // Taken before composing, since the caret moves on with the composition while the box and the
  // candidate list stay at this place.
  const POINT caret = m_Field->GetCaretPosition();
  Compose(kKanaUtf8, 1);  // the cursor after the first kana, counted in characters as SDL does
  ASSERT_TRUE(m_Field->IsComposing());
  EXPECT_TRUE(m_Field->IsBoxShown());
  EXPECT_EQ(m_Field->GetComposition(), "\x82\xa9\x82\xc8");
  EXPECT_EQ(m_Field->GetCompositionCursor(), 1);
  CStringTexture& composition = m_Field->GetCompositionTexture();
  int at[2];
  composition.GetPosition(at);
  EXPECT_EQ(at[0], caret.x);
  EXPECT_EQ(m_Field->GetBoxPosition().x, caret.x);
  int second[2];
  ASSERT_TRUE(composition.GetCharPosition(0, 1, second));
  EXPECT_EQ(m_Field->GetCaretPosition().x, second[0]) << "the caret follows the composition cursor";

  VostImeRecord record{};
  VostGetImeRecord(&record);
  ASSERT_TRUE(record.rectSet);
  EXPECT_EQ(record.rect.left, caret.x) << "the candidate list opens at the box";

  EXPECT_EQ(Key(VK_BACK), 0) << "the input method edits its composition";
  EXPECT_EQ(Key(VK_LEFT), 0);
  EXPECT_EQ(Key(VK_RIGHT), 0);

  // The result replaces the composition and goes in at column 1, between A and B.
  Commit(kKanUtf8);
  EXPECT_FALSE(m_Field->IsComposing());
  EXPECT_EQ(Text(), "A" + kKan + "B");
  EXPECT_EQ(m_Field->GetCaretColumn(), 2) << "a double-byte character is one column";
  EXPECT_EQ(m_Field->GetCaretPosition().x, CharX(2));
  m_Field->Update();
  EXPECT_FALSE(m_Field->IsBoxShown());
}

TEST_F(EditTextTextureTest, ResultsAreCutOnAWholeCharacterWithin34Bytes) {
  m_Field->SetText(std::string(30, 'a'));
  ASSERT_TRUE(m_Field->BeginInput());
  m_Field->SetCaretColumn(30);
  Compose("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2", 3);  // 漢字漢
  Commit("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2");
  // 30 bytes plus two characters of 2 bytes reach 34; the third would make 36 and is dropped
  // whole. The caret goes from 30 to 32, not 33.
  EXPECT_EQ(Text(), std::string(30, 'a') + kKan + "\x8e\x9a");
  EXPECT_EQ(m_Field->GetCaretColumn(), 32) << "at most to the end of the text";

  // Typing without an input method arrives as a one-step composition.
  m_Field->SetText("");
  m_Field->SetCaretColumn(0);
  Commit("xy");
  EXPECT_EQ(Text(), "xy");
  EXPECT_EQ(m_Field->GetCaretColumn(), 2);
}

TEST_F(EditTextTextureTest, CaretShows31UpdatesAndHides30) {
  ASSERT_TRUE(m_Field->BeginInput());
  m_Field->ResetBlink();
  std::vector<bool> shown;
  for (int i = 0; i < 62; ++i) {
    m_Field->Update();
    shown.push_back(m_Field->IsCaretShown());
  }
  // Updates 1 to 31 show the caret, 32 to 61 hide it, and number 62 is the first of the next
  // cycle.
  std::vector<bool> expected(31, true);
  expected.insert(expected.end(), 30, false);
  expected.push_back(true);
  EXPECT_EQ(shown, expected);
}

// Takes Japanese text from the input method and draws it with its caret; the frame is kept as
// an image to look at.
TEST_F(EditTextTextureTest, TypedJapaneseTextShowsInTheFrame) {
  ASSERT_TRUE(m_Field->BeginInput());
  Compose("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 9);  // 日本語
  Commit("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  Commit("A");
  // The literal is split before the A because a hex escape takes every hex digit that follows, and
  // would swallow the A as part of its number.
  EXPECT_EQ(Text(), "\x93\xfa\x96\x7b\x8c\xea" "A");
  CStringTexture& text = m_Field->GetTextTexture();
  // Counted in bytes: three characters of 2 and one of 1.
  EXPECT_EQ(text.GetLineWidth(0), 7);
  int size[2];
  ASSERT_TRUE(text.GetCharSize(0, 0, size));
  EXPECT_GT(size[1], 16) << "rendered with the 24-pixel font";
  m_Field->Update();
  std::vector<uint32_t> pixels = DrawFrame("edit-text-field.bmp");
  // Counts the pixels that pass a test on their x and colour; alpha is masked off, so colours
  // compare as 0xRRGGBB.
  auto count = [&](auto test) {
    int found = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) found += test(x, pixels[size_t(y) * kWidth + x] & 0xFFFFFF);
    return found;
  };
  const int caretX = m_Field->GetCaretPosition().x;
  EXPECT_GT(count([](int, uint32_t p) { return p == 0xFFFFFF; }), 100) << "white glyphs";
  EXPECT_GT(count([&](int x, uint32_t p) { return x == caretX && p == 0; }), 20) << "a black caret after the text";
  EXPECT_EQ(count([](int x, uint32_t p) { return x < 8 && p == 0xFFFFFF; }), 0) << "the text starts at the field";

  // A composition shows in its own colour on a black box after the text.
  Compose(kKanaUtf8, 6);
  m_Field->Update();
  pixels = DrawFrame("edit-text-composition.bmp");
  EXPECT_GT(count([&](int x, uint32_t p) { return x >= caretX && p == 0x32FFFF; }), 30);
  // The bar is ten times the one for the caret's column, so that the box and not just the caret
  // has to be there.
  EXPECT_GT(count([&](int x, uint32_t p) { return x >= caretX && p == 0; }), 200);
}

}  // namespace
}  // namespace GameBaseTesting
