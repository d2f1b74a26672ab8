#include <gtest/gtest.h>

#include "platform/win32/imm/Imm.h"
#include "platform/win32/user/tests/UserTestWindow.h"

#include <string>
#include <vector>

namespace vost::user::test {
namespace {

using InputTest = RecordingWindowTest;

TEST_F(InputTest, KeysArriveAsVirtualKeysAndUpdateTheKeyState) {
  struct Case {
    int virtualKey;
    bool extended;
  };
  const Case keys[] = {{'A', false}, {'7', false}, {VK_RETURN, false}, {VK_LEFT, true}, {VK_F5, false},
                       {VK_SPACE, false}, {VK_NUMPAD0 + 3, false}, {VK_OEM_COMMA, false}};
  for (const Case& key : keys) {
    Log().clear();
    VostInjectKey(m_Window, key.virtualKey, true);
    Pump();
    EXPECT_NE(GetAsyncKeyState(key.virtualKey) & 0x8000, 0) << key.virtualKey;
    VostInjectKey(m_Window, key.virtualKey, false);
    Pump();
    EXPECT_EQ(GetAsyncKeyState(key.virtualKey) & 0x8000, 0) << key.virtualKey;
    auto downs = Messages(WM_KEYDOWN), ups = Messages(WM_KEYUP);
    ASSERT_EQ(downs.size(), 1u) << key.virtualKey;
    ASSERT_EQ(ups.size(), 1u) << key.virtualKey;
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(key.virtualKey));
    EXPECT_EQ((downs[0].lParam >> 24) & 1, key.extended ? 1 : 0) << key.virtualKey;
    EXPECT_EQ(downs[0].lParam & 0xFFFF, 1);
    EXPECT_EQ((ups[0].lParam >> 30) & 3, 3);
  }
}

TEST_F(InputTest, ShiftSetsGenericAndSidedStates) {
  VostInjectKey(m_Window, VK_RSHIFT, true);
  Pump();
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_TRUE(keys[VK_SHIFT] & 0x80);
  EXPECT_TRUE(keys[VK_RSHIFT] & 0x80);
  EXPECT_FALSE(keys[VK_LSHIFT] & 0x80);
  ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(Messages(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_SHIFT));
  VostInjectKey(m_Window, VK_RSHIFT, false);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(InputTest, TextBecomesShiftJisCharactersAndControlKeysTranslate) {
  VostInjectText(m_Window, "a\xe3\x81\x82");  // "a" and HIRAGANA A
  VostInjectKey(m_Window, VK_RETURN, true);
  Pump();
  VostInjectKey(m_Window, VK_RETURN, false);
  Pump();
  auto chars = Messages(WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, 0x82u);
  EXPECT_EQ(chars[2].wParam, 0xA0u);
  EXPECT_EQ(chars[3].wParam, 0x0Du);
}

TEST_F(InputTest, MouseMessagesUseClientCoordinates) {
  VostInjectMouseMove(m_Window, 30, 40);
  VostInjectMouseButton(m_Window, VostButtonLeft, true, 31, 41);
  Pump();
  auto moves = Messages(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(LOWORD(moves[0].lParam), 30);
  EXPECT_EQ(HIWORD(moves[0].lParam), 40);
  auto downs = Messages(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  POINT cursor;
  ASSERT_TRUE(GetCursorPos(&cursor));
  ASSERT_TRUE(ScreenToClient(m_Window, &cursor));
  EXPECT_EQ(cursor.x, 31);
  EXPECT_EQ(cursor.y, 41);
  EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  VostInjectMouseButton(m_Window, VostButtonLeft, false, 31, 41);
  Pump();
  EXPECT_EQ(Messages(WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(InputTest, SwappedButtonsNameThePhysicalRightButtonLeft) {
  VostSetSwapMouseButtons(true);
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 1);
  VostInjectMouseButton(m_Window, VostButtonRight, true, 5, 5);
  Pump();
  EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_NE(GetAsyncKeyState(VK_RBUTTON) & 0x8000, 0);  // the state stays physical
  VostInjectMouseButton(m_Window, VostButtonRight, false, 5, 5);
  Pump();
  VostSetSwapMouseButtons(false);
  EXPECT_EQ(Messages(WM_LBUTTONUP).size(), 1u);
}

TEST_F(InputTest, WheelDeltasKeepTheirFineSteps) {
  for (int delta : {120, -240, 60}) {
    Log().clear();
    VostInjectWheel(m_Window, delta);
    Pump();
    auto wheels = Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u) << delta;
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[0].wParam)), delta);
  }
}

TEST_F(InputTest, WindowManagerEventsBecomeSystemCommandsAndActivation) {
  VostInjectFocus(m_Window, false);
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(Messages(WM_ACTIVATEAPP).size(), 1u);
  EXPECT_EQ(Messages(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
  VostInjectFocus(m_Window, true);
  VostInjectMinimize(m_Window);
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);  // minimising gives the activation away
  EXPECT_TRUE(IsIconic(m_Window));
  VostInjectRestore(m_Window);
  Pump();
  EXPECT_FALSE(IsIconic(m_Window));
  EXPECT_EQ(GetActiveWindow(), m_Window);
  auto commands = Messages(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_MINIMIZE));
  EXPECT_EQ(commands[1].wParam, static_cast<WPARAM>(SC_RESTORE));
  VostInjectClose(m_Window);
  Pump();
  EXPECT_EQ(Messages(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(m_Window));
}

// A window the program hides is reported minimised by the window system (it is withdrawn from the
// desktop); that news arrives after the program has shown the window again and must not minimise
// it (leaving full screen hides and shows the window: the game was left minimised). A minimise
// while shown still counts.
TEST_F(InputTest, TheHiddenWindowsMinimiseNewsNeverMinimisesItShownAgain) {
  ShowWindow(m_Window, SW_HIDE);
  VostInjectMinimize(m_Window);
  ShowWindow(m_Window, SW_SHOW);
  Pump();
  EXPECT_FALSE(IsIconic(m_Window));
  EXPECT_TRUE(Messages(WM_SYSCOMMAND).empty());
  VostInjectMinimize(m_Window);
  Pump();
  EXPECT_TRUE(IsIconic(m_Window));
}

// The window manager moves and sizes a window with a caption, and the window hears of it. Of a
// window without one it only echoes the program's own placements, late: going full screen, the
// echo of the frameless window's first placement overtook the one covering the screen, and the
// game stayed a window in the middle of the desktop.
TEST_F(InputTest, OnlyWindowsWithACaptionArePlacedByTheWindowManager) {
  struct Case {
    const char* name;
    DWORD style;
    bool placed;
  } cases[] = {{"captioned", WS_POPUP | WS_CAPTION | WS_SYSMENU, true}, {"frameless", WS_POPUP, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateRecordingWindow(c.style, 320, 200);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 320, 200, SWP_NOZORDER | SWP_SHOWWINDOW));
    Pump();
    RECT before{}, client{};
    GetWindowRect(window, &before);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    VostInjectPlacement(window, origin.x + 40, origin.y + 30, client.right + 6, client.bottom + 25);
    Pump();
    RECT after{};
    GetWindowRect(window, &after);
    if (c.placed) {
      EXPECT_EQ(after.left, before.left + 40);
      EXPECT_EQ(after.top, before.top + 30);
      EXPECT_EQ(after.right - after.left, before.right - before.left + 6);
      EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 25);
    } else {
      EXPECT_EQ(after.left, before.left);
      EXPECT_EQ(after.top, before.top);
      EXPECT_EQ(after.right, before.right);
      EXPECT_EQ(after.bottom, before.bottom);
    }
    DestroyWindow(window);
    Pump();
  }
}

// A shown window is active until the window system takes its focus away; news of the focus it
// lost while hidden arrives after it is shown again (SDL holds focus changes back a moment) and
// must not leave it inactive.
TEST_F(InputTest, AShownWindowIsActiveUnlessTheWindowSystemSaysOtherwise) {
  EXPECT_EQ(GetActiveWindow(), m_Window) << "shown, without a word from the window system";
  VostInjectFocus(m_Window, true);
  Pump();
  ShowWindow(m_Window, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ShowWindow(m_Window, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), m_Window);
  Log().clear();
  VostInjectFocus(m_Window, false);  // the focus it had before it was hidden
  Pump();
  EXPECT_EQ(GetActiveWindow(), m_Window);
  EXPECT_TRUE(Messages(WM_ACTIVATE).empty());

  VostInjectFocus(m_Window, true);
  VostInjectFocus(m_Window, false);  // a focus given and taken since it is back
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(Messages(WM_ACTIVATE).size(), 1u);
  EXPECT_EQ(LOWORD(Messages(WM_ACTIVATE)[0].wParam), WA_INACTIVE);
}

// The window system's news is posted from the display thread, while the window's own thread
// changes the activation too and hears of it at once. News overtaken that way must not reach the
// window: it would leave the window believing itself inactive while it has the activation and
// the focus, and no later news would come to correct it (the game then ignored its input).
TEST_F(InputTest, ActivationNewsOvertakenByTheWindowsOwnChangeNeverReachesIt) {
  VostInjectFocus(m_Window, true);
  Pump();
  auto believesActive = [&] {
    const auto heard = Messages(WM_ACTIVATE);
    return !heard.empty() && LOWORD(heard.back().wParam) != WA_INACTIVE;
  };
  struct Case {
    const char* name;
    void (*change)(HWND);
  } cases[] = {{"activated", [](HWND window) { SetActiveWindow(window); }},
               {"hidden and shown", [](HWND window) {
                  ShowWindow(window, SW_HIDE);
                  ShowWindow(window, SW_SHOW);
                }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VostInjectFocus(m_Window, false);
    VostFlushDisplayEvents();  // the loss is the state now; its news waits in the queue
    EXPECT_EQ(GetActiveWindow(), nullptr);
    c.change(m_Window);  // heard at once
    EXPECT_TRUE(believesActive());
    Pump();  // then the queue
    EXPECT_EQ(GetActiveWindow(), m_Window);
    EXPECT_TRUE(believesActive()) << "stale news of the loss arrived after the window got the activation back";
    const auto application = Messages(WM_ACTIVATEAPP);
    ASSERT_FALSE(application.empty());
    EXPECT_EQ(application.back().wParam, static_cast<WPARAM>(TRUE));
    VostInjectFocus(m_Window, true);  // the window system's focus: nothing changes, nothing said
    Log().clear();
    Pump();
    EXPECT_TRUE(Messages(WM_ACTIVATE).empty());
  }
  VostInjectFocus(m_Window, false);  // news that still holds when taken arrives
  Pump();
  EXPECT_FALSE(believesActive());
}

// A window with an input context of its own, open unless a test closes it.
class ImeTest : public RecordingWindowTest {
 protected:
  void SetUp() override {
    RecordingWindowTest::SetUp();
    m_Context = ImmCreateContext();
    m_Previous = ImmAssociateContext(m_Window, m_Context);
    ImmSetOpenStatus(m_Context, TRUE);
  }
  void TearDown() override {
    ImmAssociateContext(m_Window, m_Previous);
    ImmDestroyContext(m_Context);
    RecordingWindowTest::TearDown();
  }
  std::string Read(DWORD index) {
    char text[64] = {};
    LONG size = ImmGetCompositionStringA(m_Context, index, text, sizeof(text) - 1);
    return size < 0 ? "<error>" : std::string(text, static_cast<size_t>(size));
  }
  std::vector<UINT> ImeMessages() {
    std::vector<UINT> found;
    for (const Received& r : Log())
      if (r.message >= WM_IME_STARTCOMPOSITION && r.message <= WM_IME_COMPOSITION) found.push_back(r.message);
    return found;
  }
  HIMC m_Context = nullptr;
  HIMC m_Previous = nullptr;
};

TEST_F(ImeTest, CompositionNeedsAnOpenInputContext) {
  ImmAssociateContext(m_Window, nullptr);
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 1);  // か
  Pump();
  EXPECT_TRUE(ImeMessages().empty());

  ImmAssociateContext(m_Window, m_Context);
  ImmSetOpenStatus(m_Context, FALSE);
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 1);
  Pump();
  EXPECT_TRUE(ImeMessages().empty());

  ImmSetOpenStatus(m_Context, TRUE);
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 1);
  Pump();
  ASSERT_EQ(Messages(WM_IME_STARTCOMPOSITION).size(), 1u);
  EXPECT_EQ(Read(GCS_COMPSTR), "\x82\xa9");
  EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_CURSORPOS, nullptr, 0), 2);
  VostInjectText(m_Window, "\xe6\xbc\xa2");  // 漢
  Pump();
  EXPECT_EQ(Messages(WM_IME_ENDCOMPOSITION).size(), 1u);
  EXPECT_EQ(Read(GCS_RESULTSTR), "\x8a\xbf");
  // The recording window leaves the result to the default procedure, which types it.
  auto chars = Messages(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, 0x8Au);
  EXPECT_EQ(chars[1].wParam, 0xBFu);
}

// SDL counts the cursor in characters; a composition too long for SDL's plain event arrives
// whole in the extended one.
TEST_F(ImeTest, CompositionCursorIsCountedInCharactersAndLongCompositionsArriveWhole) {
  const struct {
    const char* utf8;
    int cursor;
    std::string shiftJis;
    LONG bytes;
  } cases[] = {
      {"\xe3\x81\x8b\xe3\x81\xaa", 0, "\x82\xa9\x82\xc8", 0},           // |かな
      {"\xe3\x81\x8b\xe3\x81\xaa", 1, "\x82\xa9\x82\xc8", 2},           // か|な
      {"a\xe3\x81\x8b", 2, "a\x82\xa9", 3},                              // aか|
      {"\xe3\x81\x8b\xe3\x81\xaa", 5, "\x82\xa9\x82\xc8", 4},           // past the end: at the end
  };
  for (const auto& c : cases) {
    VostInjectComposition(m_Window, c.utf8, c.cursor);
    Pump();
    EXPECT_EQ(Read(GCS_COMPSTR), c.shiftJis) << c.cursor;
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_CURSORPOS, nullptr, 0), c.bytes) << c.utf8 << " " << c.cursor;
  }
  std::string kana, shiftJis;  // 13 kana: 39 bytes of UTF-8
  for (int i = 0; i < 13; ++i) {
    kana += "\xe3\x81\x8b";
    shiftJis += "\x82\xa9";
  }
  VostInjectComposition(m_Window, kana.c_str(), 12);
  Pump();
  EXPECT_EQ(Read(GCS_COMPSTR), shiftJis);
  EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_CURSORPOS, nullptr, 0), 24);
  EXPECT_EQ(Messages(WM_IME_STARTCOMPOSITION).size(), 1u);
}

// Text input runs only while the window with the keyboard has an input context, so that an input
// method in its composing mode leaves the keys of a window without one alone.
TEST_F(ImeTest, TextInputFollowsTheInputContextOfTheActiveWindow) {
  auto textInput = [] {
    VostImeRecord record{};
    VostGetImeRecord(&record);
    return record.textInputActive;
  };
  EXPECT_TRUE(textInput());
  ImmAssociateContext(m_Window, nullptr);
  EXPECT_FALSE(textInput());
  ImmAssociateContext(m_Window, m_Context);
  EXPECT_TRUE(textInput());
  VostInjectFocus(m_Window, true);
  VostInjectFocus(m_Window, false);
  Pump();
  EXPECT_FALSE(textInput()) << "no window of ours has the keyboard";
  VostInjectFocus(m_Window, true);
  Pump();
  EXPECT_TRUE(textInput());
}

TEST_F(ImeTest, TypingIntoAnOpenContextIsAOneStepComposition) {
  VostInjectText(m_Window, "ab");
  Pump();
  EXPECT_EQ(ImeMessages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  ASSERT_EQ(Messages(WM_IME_COMPOSITION).size(), 1u);
  EXPECT_EQ(Messages(WM_IME_COMPOSITION)[0].lParam, GCS_RESULTSTR);
  EXPECT_EQ(Read(GCS_RESULTSTR), "ab");
  EXPECT_EQ(Messages(WM_CHAR).size(), 2u);

  Log().clear();
  ImmSetOpenStatus(m_Context, FALSE);
  VostInjectText(m_Window, "c");
  Pump();
  EXPECT_TRUE(ImeMessages().empty());
  ASSERT_EQ(Messages(WM_CHAR).size(), 1u);
  EXPECT_EQ(Messages(WM_CHAR)[0].wParam, static_cast<WPARAM>('c'));
}

// What the window read of its input context while it handled each composition message.
std::string& Reads() {
  static std::string reads;
  return reads;
}

LRESULT CALLBACK ReadingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IME_COMPOSITION || message == WM_IME_ENDCOMPOSITION) {
    HIMC context = ImmGetContext(window);
    char text[64] = {};
    if (message == WM_IME_COMPOSITION && (lParam & GCS_COMPSTR)) {
      ImmGetCompositionStringA(context, GCS_COMPSTR, text, sizeof(text) - 1);
      Reads() += std::string("[") + text + "]";
    } else if (message == WM_IME_ENDCOMPOSITION) {
      ImmGetCompositionStringA(context, GCS_RESULTSTR, text, sizeof(text) - 1);
      Reads() += text;
    }
  }
  return RecordingProc(window, message, wParam, lParam);
}

// A fast typist's letters, or an input method's compositions and results, reach the display in
// one go before the window's thread looks at its queue: each message must still read its own.
TEST_F(ImeTest, EveryQueuedCompositionMessageReadsItsOwnTextAndResult) {
  SetWindowLongA(m_Window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ReadingProc));
  struct Typed {
    bool composition;
    const char* utf8;
  };
  const struct {
    const char* name;
    std::vector<Typed> typed;
    std::string reads;  // [composition] as read, results as read at the end of their composition
    std::string chars;  // what the default procedure types from the results
  } cases[] = {
      {"letters", {{false, "t"}, {false, "o"}, {false, "w"}, {false, "e"}, {false, "r"}, {false, " "}, {false, "g"}},
       "tower g", "tower g"},
      {"compositions between results",
       {{true, "\xe3\x81\x8b"}, {false, "\xe6\xbc\xa2"}, {false, "a"}, {true, "\xe3\x81\xaa"}, {true, "\xe3\x81\xaa\xe3\x81\x8b"}, {true, ""}, {false, "b"}},
       "[\x82\xa9]\x8a\xbf" "a[\x82\xc8][\x82\xc8\x82\xa9][]b", "\x8a\xbf" "ab"},
      // A character Shift-JIS has no form for (a euro sign, an emoji) is one '?', not one a byte.
      {"characters Shift-JIS cannot hold",
       {{true, "\xe2\x82\xac\xf0\x9f\x98\x80"}, {false, "a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c"}},
       "[??]a?b?c", "a?b?c"},
  };
  for (const auto& c : cases) {
    Log().clear();
    Reads().clear();
    for (const Typed& t : c.typed) {
      if (t.composition)
        VostInjectComposition(m_Window, t.utf8, 0);
      else
        VostInjectText(m_Window, t.utf8);
    }
    VostFlushDisplayEvents();  // every event becomes messages before the window takes any
    Pump();
    EXPECT_EQ(Reads(), c.reads) << c.name;
    std::string chars;
    for (const Received& r : Messages(WM_CHAR)) chars += static_cast<char>(r.wParam);
    EXPECT_EQ(chars, c.chars) << c.name;
    EXPECT_EQ(Messages(WM_IME_STARTCOMPOSITION).size(), Messages(WM_IME_ENDCOMPOSITION).size()) << c.name;
  }
  SetWindowLongA(m_Window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc));
}

TEST_F(ImeTest, CancelEndsTheCompositionWithoutAResult) {
  VostInjectText(m_Window, "x");  // a result that a cancelled composition must not repeat
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 1);
  Pump();
  Log().clear();
  VostImeRecord before{};
  VostGetImeRecord(&before);
  EXPECT_FALSE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, 1, 0));
  EXPECT_TRUE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
  Pump();
  EXPECT_EQ(ImeMessages(), (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(Read(GCS_COMPSTR), "");
  EXPECT_EQ(Read(GCS_RESULTSTR), "");
  EXPECT_TRUE(Messages(WM_CHAR).empty());
  VostImeRecord after{};
  VostGetImeRecord(&after);
  EXPECT_EQ(after.clearCount, before.clearCount + 1);

  Log().clear();
  EXPECT_TRUE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0));  // nothing running
  Pump();
  EXPECT_TRUE(ImeMessages().empty());
}

TEST_F(ImeTest, ClosingTheInputMethodCancelsItsComposition) {
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 1);
  Pump();
  Log().clear();
  EXPECT_TRUE(ImmGetOpenStatus(m_Context));
  ASSERT_TRUE(ImmSetOpenStatus(m_Context, FALSE));
  EXPECT_FALSE(ImmGetOpenStatus(m_Context));
  Pump();
  EXPECT_EQ(Messages(WM_IME_ENDCOMPOSITION).size(), 1u);
  ASSERT_TRUE(ImmSetOpenStatus(m_Context, TRUE));
  VostImeRecord record{};
  VostGetImeRecord(&record);
  EXPECT_TRUE(record.textInputActive);
  HIMC fresh = ImmCreateContext();
  EXPECT_FALSE(ImmGetOpenStatus(fresh));  // new contexts start closed
  ImmDestroyContext(fresh);
}

TEST_F(ImeTest, CompositionWindowIsKeptPerContext) {
  COMPOSITIONFORM hidden{CFS_FORCE_POSITION, {LONG(0xEFFFFFFF), LONG(0xEFFFFFFF)}, {0, 0, 0, 0}};
  ASSERT_TRUE(ImmSetCompositionWindow(m_Context, &hidden));
  COMPOSITIONFORM read{};
  ASSERT_TRUE(ImmGetCompositionWindow(m_Context, &read));
  EXPECT_EQ(read.dwStyle, static_cast<DWORD>(CFS_FORCE_POSITION));
  EXPECT_EQ(read.ptCurrentPos.x, LONG(0xEFFFFFFF));
  HIMC other = ImmCreateContext();
  ASSERT_TRUE(ImmGetCompositionWindow(other, &read));
  EXPECT_EQ(read.dwStyle, static_cast<DWORD>(CFS_DEFAULT));
  ImmDestroyContext(other);
  EXPECT_FALSE(ImmSetCompositionWindow(m_Context, nullptr));
  EXPECT_FALSE(ImmGetCompositionWindow(nullptr, &read));
}

TEST_F(ImeTest, ActivationSetsTheContextOfWindowsThatHaveOne) {
  VostInjectFocus(m_Window, false);
  VostInjectFocus(m_Window, true);
  Pump();
  auto contexts = Messages(WM_IME_SETCONTEXT);
  ASSERT_EQ(contexts.size(), 2u);
  EXPECT_EQ(contexts[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(contexts[1].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(static_cast<DWORD>(contexts[1].lParam), static_cast<DWORD>(ISC_SHOWUIALL));

  Log().clear();
  ImmAssociateContext(m_Window, nullptr);
  VostInjectFocus(m_Window, false);
  VostInjectFocus(m_Window, true);
  Pump();
  EXPECT_TRUE(Messages(WM_IME_SETCONTEXT).empty());
  EXPECT_EQ(Messages(WM_ACTIVATE).size(), 2u);
}

TEST_F(ImeTest, CandidateRectangleReachesTheInputMethod) {
  RECT box{10, 20, 110, 44};
  ASSERT_TRUE(VostImmSetCandidateRect(m_Window, &box));
  VostImeRecord record{};
  VostGetImeRecord(&record);
  ASSERT_TRUE(record.rectSet);
  EXPECT_EQ(record.rect.left, 10);
  EXPECT_EQ(record.rect.top, 20);
  EXPECT_EQ(record.rect.right, 110);
  EXPECT_EQ(record.rect.bottom, 44);
  EXPECT_FALSE(VostImmSetCandidateRect(m_Window, nullptr));
  EXPECT_FALSE(VostImmSetCandidateRect(nullptr, &box));
}

}  // namespace
}  // namespace vost::user::test
