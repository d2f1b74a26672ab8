// Keyboard scancodes of the display and the Windows virtual-key codes they stand for.
#pragma once

#include <SDL.h>

namespace vost::user {

// The virtual-key code of a physical key (sided for shift, control and alt: VK_LSHIFT...),
// 0 for keys Windows has no code for.
int VirtualKeyFromScancode(SDL_Scancode scancode);
// The scancode that produces `virtualKey` (generic VK_SHIFT as the left key), or
// SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeFromVirtualKey(int virtualKey);
// VK_SHIFT, VK_CONTROL and VK_MENU for sided codes; others unchanged.
int GenericVirtualKey(int virtualKey);
// Keys whose messages carry the extended-key bit.
bool IsExtendedKey(SDL_Scancode scancode);

}  // namespace vost::user
