// The five virtual buttons of the game, numbers of the application's virtual keys.
#pragma once

enum GameKey {
  GK_OK = 0,
  GK_NO = 1,
  GK_PAGEUP = 2,
  GK_PAGEDOWN = 3,
  GK_SKIP = 4,
};
