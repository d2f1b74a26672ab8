#include <gtest/gtest.h>

#include "platform/win32/imm/Imm.h"
#include "platform/win32/user/tests/UserTestWindow.h"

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

TEST_F(InputTest, CompositionNeedsAnInputContext) {
  HIMC context = ImmAssociateContext(m_Window, nullptr);
  ASSERT_NE(context, nullptr);
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 3);  // か
  Pump();
  EXPECT_TRUE(Messages(WM_IME_STARTCOMPOSITION).empty());

  EXPECT_EQ(ImmAssociateContext(m_Window, context), nullptr);
  VostInjectComposition(m_Window, "\xe3\x81\x8b", 3);
  Pump();
  ASSERT_EQ(Messages(WM_IME_STARTCOMPOSITION).size(), 1u);
  char text[8] = {};
  EXPECT_EQ(ImmGetCompositionStringA(context, GCS_COMPSTR, text, sizeof(text)), 2);
  EXPECT_STREQ(text, "\x82\xa9");
  EXPECT_EQ(ImmGetCompositionStringA(context, GCS_CURSORPOS, nullptr, 0), 2);
  VostInjectText(m_Window, "\xe6\xbc\xa2");  // 漢
  Pump();
  EXPECT_EQ(Messages(WM_IME_ENDCOMPOSITION).size(), 1u);
  EXPECT_EQ(ImmGetCompositionStringA(context, GCS_RESULTSTR, nullptr, 0), 2);
  EXPECT_EQ(Messages(WM_CHAR).size(), 2u);
}

}  // namespace
}  // namespace vost::user::test
