// The key names the scripts use: Windows virtual-key constants and the game keys, matched
// exactly (case and length).
#pragma once

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

// The virtual-key code of a "VK_" name; 0 (no key) for a name the table lacks.
int FindKeyCode(const std::string& name);
// The game key of a "GK_" name; 0 (GK_OK) for a name the table lacks.
int FindGameKey(const std::string& name);
int GetKeyNameCount();

}  // namespace VostGameSDK4th::GameFrameWithScript
