/*
 * Turns key names written in scripts into numbers by a linear search through two constant tables,
 * one for Windows virtual keys and one for game keys. Both public lookups go through FindCode and
 * differ only in the table they hand it. The tables are constexpr data and there is no state that
 * changes, so the lookups can be called at any time and in any order.
 */
#include "sdk/gameframewithscript/ScriptKeyNames.h"

#include <cstring>
#include <iterator>

namespace VostGameSDK4th::GameFrameWithScript {

namespace {

// One row of a lookup table. The names point at string literals, so the rows own nothing. In the
// virtual-key table the digits and letters carry their ASCII codes, as Windows defines them:
// "VK_0" is 0x30 and "VK_A" is 0x41. Windows has second names for some codes, such as VK_HANGUL
// for 0x15; only the spelling in a row is found.
struct KEY_NAME {
  int code;
  const char* name;
};

// The Windows virtual-key codes a script may ask for, by their constant's name.
constexpr KEY_NAME KeyNameTable[] = {
    {0x01, "VK_LBUTTON"}, {0x02, "VK_RBUTTON"}, {0x03, "VK_CANCEL"}, {0x04, "VK_MBUTTON"},
    {0x08, "VK_BACK"}, {0x09, "VK_TAB"}, {0x0C, "VK_CLEAR"}, {0x0D, "VK_RETURN"},
    {0x10, "VK_SHIFT"}, {0x11, "VK_CONTROL"}, {0x12, "VK_MENU"}, {0x13, "VK_PAUSE"},
    {0x14, "VK_CAPITAL"}, {0x15, "VK_KANA"}, {0x17, "VK_JUNJA"}, {0x18, "VK_FINAL"},
    {0x19, "VK_KANJI"}, {0x1B, "VK_ESCAPE"}, {0x1C, "VK_CONVERT"}, {0x1D, "VK_NONCONVERT"},
    {0x1E, "VK_ACCEPT"}, {0x1F, "VK_MODECHANGE"}, {0x20, "VK_SPACE"}, {0x21, "VK_PRIOR"},
    {0x22, "VK_NEXT"}, {0x23, "VK_END"}, {0x24, "VK_HOME"}, {0x25, "VK_LEFT"},
    {0x26, "VK_UP"}, {0x27, "VK_RIGHT"}, {0x28, "VK_DOWN"}, {0x29, "VK_SELECT"},
    {0x2A, "VK_PRINT"}, {0x2B, "VK_EXECUTE"}, {0x2C, "VK_SNAPSHOT"}, {0x2D, "VK_INSERT"},
    {0x2E, "VK_DELETE"}, {0x2F, "VK_HELP"}, {0x30, "VK_0"}, {0x31, "VK_1"},
    {0x32, "VK_2"}, {0x33, "VK_3"}, {0x34, "VK_4"}, {0x35, "VK_5"},
    {0x36, "VK_6"}, {0x37, "VK_7"}, {0x38, "VK_8"}, {0x39, "VK_9"},
    {0x41, "VK_A"}, {0x42, "VK_B"}, {0x43, "VK_C"}, {0x44, "VK_D"},
    {0x45, "VK_E"}, {0x46, "VK_F"}, {0x47, "VK_G"}, {0x48, "VK_H"},
    {0x49, "VK_I"}, {0x4A, "VK_J"}, {0x4B, "VK_K"}, {0x4C, "VK_L"},
    {0x4D, "VK_M"}, {0x4E, "VK_N"}, {0x4F, "VK_O"}, {0x50, "VK_P"},
    {0x51, "VK_Q"}, {0x52, "VK_R"}, {0x53, "VK_S"}, {0x54, "VK_T"},
    {0x55, "VK_U"}, {0x56, "VK_V"}, {0x57, "VK_W"}, {0x58, "VK_X"},
    {0x59, "VK_Y"}, {0x5A, "VK_Z"}, {0x5B, "VK_LWIN"}, {0x5C, "VK_RWIN"},
    {0x5D, "VK_APPS"}, {0x5F, "VK_SLEEP"}, {0x60, "VK_NUMPAD0"}, {0x61, "VK_NUMPAD1"},
    {0x62, "VK_NUMPAD2"}, {0x63, "VK_NUMPAD3"}, {0x64, "VK_NUMPAD4"}, {0x65, "VK_NUMPAD5"},
    {0x66, "VK_NUMPAD6"}, {0x67, "VK_NUMPAD7"}, {0x68, "VK_NUMPAD8"}, {0x69, "VK_NUMPAD9"},
    {0x6A, "VK_MULTIPLY"}, {0x6B, "VK_ADD"}, {0x6C, "VK_SEPARATOR"}, {0x6D, "VK_SUBTRACT"},
    {0x6E, "VK_DECIMAL"}, {0x6F, "VK_DIVIDE"}, {0x70, "VK_F1"}, {0x71, "VK_F2"},
    {0x72, "VK_F3"}, {0x73, "VK_F4"}, {0x74, "VK_F5"}, {0x75, "VK_F6"},
    {0x76, "VK_F7"}, {0x77, "VK_F8"}, {0x78, "VK_F9"}, {0x79, "VK_F10"},
    {0x7A, "VK_F11"}, {0x7B, "VK_F12"}, {0x7C, "VK_F13"}, {0x7D, "VK_F14"},
    {0x7E, "VK_F15"}, {0x7F, "VK_F16"}, {0x80, "VK_F17"}, {0x81, "VK_F18"},
    {0x82, "VK_F19"}, {0x83, "VK_F20"}, {0x84, "VK_F21"}, {0x85, "VK_F22"},
    {0x86, "VK_F23"}, {0x87, "VK_F24"}, {0x90, "VK_NUMLOCK"}, {0x91, "VK_SCROLL"},
    {0xA0, "VK_LSHIFT"}, {0xA1, "VK_RSHIFT"}, {0xA2, "VK_LCONTROL"}, {0xA3, "VK_RCONTROL"},
    {0xA4, "VK_LMENU"}, {0xA5, "VK_RMENU"}, {0xBA, "VK_OEM_1"}, {0xBB, "VK_OEM_PLUS"},
    {0xBC, "VK_OEM_COMMA"}, {0xBD, "VK_OEM_MINUS"}, {0xBE, "VK_OEM_PERIOD"}, {0xBF, "VK_OEM_2"},
    {0xC0, "VK_OEM_3"}, {0xDB, "VK_OEM_4"}, {0xDC, "VK_OEM_5"}, {0xDD, "VK_OEM_6"},
    {0xDE, "VK_OEM_7"}, {0xDF, "VK_OEM_8"}, {0xE1, "VK_OEM_AX"}, {0xE2, "VK_OEM_102"},
    {0xE3, "VK_ICO_HELP"}, {0xE4, "VK_ICO_00"}, {0xE5, "VK_PROCESSKEY"}, {0xE6, "VK_ICO_CLEAR"},
    {0xE9, "VK_OEM_RESET"}, {0xEA, "VK_OEM_JUMP"}, {0xEB, "VK_OEM_PA1"}, {0xEC, "VK_OEM_PA2"},
    {0xED, "VK_OEM_PA3"}, {0xEE, "VK_OEM_WSCTRL"}, {0xEF, "VK_OEM_CUSEL"}, {0xF0, "VK_OEM_ATTN"},
    {0xF1, "VK_OEM_FINISH"}, {0xF2, "VK_OEM_COPY"}, {0xF3, "VK_OEM_AUTO"}, {0xF4, "VK_OEM_ENLW"},
    {0xF5, "VK_OEM_BACKTAB"}, {0xF6, "VK_ATTN"}, {0xF7, "VK_CRSEL"}, {0xF8, "VK_EXSEL"},
    {0xF9, "VK_EREOF"}, {0xFA, "VK_PLAY"}, {0xFB, "VK_ZOOM"}, {0xFC, "VK_NONAME"},
    {0xFD, "VK_PA1"}, {0xFE, "VK_OEM_CLEAR"},
};

// The code is stored in the row and not taken from its position, so the order here is free:
// GK_SKIP stands third and is 4.
constexpr KEY_NAME GameKeyNameTable[] = {
    {0, "GK_OK"}, {1, "GK_NO"}, {4, "GK_SKIP"}, {2, "GK_PAGEUP"}, {3, "GK_PAGEDOWN"},
};

// The code of the first row named exactly so; 0 when none is.
template <size_t N>
int FindCode(const KEY_NAME (&table)[N], const std::string& name) {
  // Comparing the lengths first keeps "VK_F1" from matching "VK_F12" and keeps memcmp inside both
  // strings. The bytes must then be equal, so "vk_a" finds nothing.
  for (const KEY_NAME& row : table)
    if (name.size() == std::strlen(row.name) && std::memcmp(name.data(), row.name, name.size()) == 0) return row.code;
  // No row of the virtual-key table has code 0, but GK_OK does, so only FindKeyCode's result tells
  // a caller that the name was unknown.
  return 0;
}

}  // namespace

int FindKeyCode(const std::string& name) { return FindCode(KeyNameTable, name); }
int FindGameKey(const std::string& name) { return FindCode(GameKeyNameTable, name); }
// Counts the virtual-key rows only; the game keys are not included.
int GetKeyNameCount() { return int(std::size(KeyNameTable)); }

}  // namespace VostGameSDK4th::GameFrameWithScript
