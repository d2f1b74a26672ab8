/*
 * Puts the talk display away, changing log and modes by direct calls but text and window through
 * request fields.
 */
#include "game/story/StorySceneHost.h"

namespace GameLibrary = VostGameSDK4th::GameLibrary;

void PutAwayMessageWindow(GameLibrary::CTalkManager& talk) {
  GameLibrary::CTalkMessageManager& message = talk.GetMessageManager();
  message.CloseLog();
  if (message.GetMsgTask().GetTextTexture().IsVisible()) message.textRequest = GameLibrary::CTalkMessageManager::kTextClear;
  // With the window already hidden, windowRequest keeps whatever it held.
  if (message.GetWinTask().GetState() != GameLibrary::CTalkMsgWinTask::kHidden)
    message.windowRequest = GameLibrary::CTalkMessageManager::kWindowHideAtOnce;
  talk.SetAutoMode(false);
  talk.SetSkipMode(false);
}
