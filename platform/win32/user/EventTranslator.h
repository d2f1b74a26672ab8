// SDL events to the window messages of the process's windows (display thread).
#pragma once

#include <SDL.h>

namespace vost::user {

void TranslateEvent(const SDL_Event& event);

}  // namespace vost::user
