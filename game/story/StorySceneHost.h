// What a sub-scene of the story asks of the story scene that runs it and of the application:
// whether a scene change is under way, the route, the talk manager of its form, the live game
// data and the input and sounds of the application.
#pragma once

#include "game/widget/MenuApp.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/gamelibrary/talk/TalkManager.h"

class IStorySceneHost {
 public:
  // A transition runs or a scene command waits on the story scene's or the root scene stack.
  virtual bool IsBusy() = 0;
  // The story route: it queues the sub-scene that follows.
  virtual void ExecuteStory() = 0;
  // The main talk manager, or the scene replay's in a replay; null when there is none.
  virtual VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager() = 0;
  virtual VostGameSDK4th::GameLibrary::CGameData& GetGameData() = 0;
  // Configuration, virtual keys, mouse and feedback sounds; the owner of button groups.
  virtual IMenuApp& GetApp() = 0;
  virtual VostGameSDK4th::Base::Input::IKeyboard& GetKeyboard() = 0;
  virtual ~IStorySceneHost() = default;
};

// The backlog closed, the message line cleared and the window hidden at the manager's next
// update, auto and skip off: a choice is made with the message window put away.
void PutAwayMessageWindow(VostGameSDK4th::GameLibrary::CTalkManager& talk);
