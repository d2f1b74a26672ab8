// The scene replay list: the story scenes of cfg\play_view.ini in three rooms of sheets, each
// unlocked once one of its scripts was played to its end. A click stashes the running game in
// two files, marks the configuration as replaying and starts the replay; the list comes back
// when it ends.
#pragma once

#include "game/menu/PlayViewList.h"
#include "game/menu/SheetMenuScene.h"
#include "sdk/gamelibrary/talk/GameData.h"

class CPlayViewScene : public CSheetMenuScene {
 public:
  // Global ints of the configuration: a replay runs, and where it starts.
  static constexpr const char* kHeaderPicture = "obj\\f001_001.bmp";

  ~CPlayViewScene() override;
  void Initialize() override;
  void Update() override;
  void Draw() override;

  void _UpdatePage(int subPage) override;
  // Stashes the game and starts the replay of the room's entry; false, with nothing changed
  // but the stash files, when either could not be written.
  bool _StartReplay(const PLAY_VIEW_ENTRY& entry);

  PlayViewRooms m_Rooms;
  bool m_MenuMusic = false;

 private:
  void _RestartMenuMusic();
};

// The folder of the replay stash files: the user data folder's save folder.
std::string PlayViewStashFolder();
