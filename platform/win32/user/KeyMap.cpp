/*
 * Translates between SDL scancodes and Windows virtual-key codes with two arrays, one for each
 * direction, filled once on first use. Runs of consecutive keys go in first, then the single
 * pairs. Several physical keys may share one virtual key, so the forward array holds an entry for
 * each of them while the reverse array keeps the first one added. The forward result is sided for
 * shift, control and alt; GenericVirtualKey folds it to the common code afterwards.
 */
#include "platform/win32/user/KeyMap.h"

#include "platform/win32/user/User.h"

#include <array>
#include <utility>

namespace vost::user {
namespace {

// Where two entries share a virtual key, their order decides the reverse lookup: VK_RETURN leads
// back to the main Return key because it is listed before the keypad's Enter.
struct KeyPair {
  SDL_Scancode scancode;
  int virtualKey;
};

// Keys whose code does not follow from a range below.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},      {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},       {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT},       {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},      {SDL_SCANCODE_RCTRL, VK_RCONTROL},
    {SDL_SCANCODE_LALT, VK_LMENU},          {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},         {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},       {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},             {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},           {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},         {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},       {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},           {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},        {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},         {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},   {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},     {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},     {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},   {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},         {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},     {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102}, {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    {SDL_SCANCODE_LANG1, VK_KANA},          {SDL_SCANCODE_LANG2, VK_KANJI},
};

// Consecutive runs: letters, digits 1-9 then 0, keypad 1-9, function keys.
struct KeyRun {
  // A run covers first to first + count - 1, and both code sets must be consecutive over it.
  SDL_Scancode first;
  int count;
  int firstVirtualKey;
};
// Zero has a run of its own because SDL puts it after 9 while '0' comes before '1' in the virtual
// keys. F13 starts another run because SDL's codes do not continue from F12.
constexpr KeyRun kRuns[] = {
    {SDL_SCANCODE_A, 26, 'A'},
    {SDL_SCANCODE_1, 9, '1'},
    {SDL_SCANCODE_0, 1, '0'},
    {SDL_SCANCODE_KP_1, 9, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_F1, 12, VK_F1},
    {SDL_SCANCODE_F13, 12, VK_F12 + 1},
};

struct Tables {
  // Zero-filled, so a scancode that nothing adds reads as 0, the answer for no virtual key.
  std::array<unsigned char, SDL_NUM_SCANCODES> toVirtualKey{};
  std::array<SDL_Scancode, 256> toScancode{};
  Tables() {
    toScancode.fill(SDL_SCANCODE_UNKNOWN);
    // Codes must lie within 0 to 255: they index the reverse array and are narrowed to a byte. For
    // the A run, i = 2 maps SDL_SCANCODE_C to 'C' and back.
    auto add = [this](SDL_Scancode sc, int vk) {
      toVirtualKey[sc] = static_cast<unsigned char>(vk);
      if (toScancode[vk] == SDL_SCANCODE_UNKNOWN) toScancode[vk] = sc;
    };
    for (const KeyRun& run : kRuns)
      for (int i = 0; i < run.count; ++i) add(static_cast<SDL_Scancode>(run.first + i), run.firstVirtualKey + i);
    for (const KeyPair& key : kKeys) add(key.scancode, key.virtualKey);
    // No physical key produces the generic codes, so they are absent from the lists and need
    // reverse entries set by hand.
    toScancode[VK_SHIFT] = SDL_SCANCODE_LSHIFT;
    toScancode[VK_CONTROL] = SDL_SCANCODE_LCTRL;
    toScancode[VK_MENU] = SDL_SCANCODE_LALT;
  }
};

// Construction of a static local is thread-safe, and the tables are constant afterwards, so
// lookups need no lock.
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

int VirtualKeyFromScancode(SDL_Scancode scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return GetTables().toVirtualKey[scancode];
}

SDL_Scancode ScancodeFromVirtualKey(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return SDL_SCANCODE_UNKNOWN;
  return GetTables().toScancode[virtualKey];
}

int GenericVirtualKey(int virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return virtualKey;
  }
}

// Decided by scancode because the virtual key is not enough: both Enter keys give VK_RETURN, and
// the right control key becomes VK_CONTROL once made generic. The extended bit is what still tells
// them apart.
bool IsExtendedKey(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_RALT: case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_HOME: case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

}  // namespace vost::user
