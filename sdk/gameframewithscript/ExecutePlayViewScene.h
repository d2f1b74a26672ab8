// The frame's replay gallery, laid out by cfg\PlayViewScene.ini: the entries of the replay list
// by room (the categories) and page, each place a back button, the entry's thumbnail when it is
// unlocked, a front button that takes the clicks, and a caption while the cursor rests on it.
#pragma once

#include "sdk/gameframewithscript/LayoutExecuteScene.h"

#include <array>
#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecutePlayViewScene : public CLayoutExecuteScene {
 public:
  static constexpr int kEntryPlaces = CSceneLayout::kMaxGridPlaces;
  // The replay unlock flags hold this many entries; later ones stay locked.
  static constexpr int kUnlockFlags = GameLibrary::CConfigData::kExtraCount;
  static constexpr char kLayoutFile[] = "cfg\\PlayViewScene.ini";

  CExecutePlayViewScene();
  ~CExecutePlayViewScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;

  int GetRoom() const { return m_Room; }
  int GetSubPage() const { return m_SubPage; }
  // Entry places of a page: 0 without a usable "#page_frame_num".
  int GetPlacesPerPage() const { return m_Places; }
  int GetPageCount(int room);
  bool IsUnlocked(int entry);
  // The entry shown at a place of the page, or -1.
  int GetEntryAt(int place) const { return InPlace(place) ? m_Entries[place] : -1; }
  CGameScript_ButtonSpriteTask* GetFrontButton(int place) { return InPlace(place) ? m_Front[place].get() : nullptr; }
  CGameScript_ButtonSpriteTask* GetBackButton(int place) { return InPlace(place) ? m_Back[place].get() : nullptr; }
  CGameScript_DivideSpriteTask* GetThumbnail(int place) { return InPlace(place) ? m_Thumbnails[place].get() : nullptr; }
  GameBase::CMotionTextureBase* GetEntryCaption(int place) {
    return InPlace(place) ? m_EntryCaptions[place].motion.get() : nullptr;
  }

 protected:
  // The rooms and pages as their buttons choose them.
  void _SelectCategory(int room);
  void _SelectSubPage(int page);

 private:
  static bool InPlace(int place) { return place >= 0 && place < kEntryPlaces; }
  template <class Action>
  void _ForEachEntryTask(Action action);
  void _ClearPage();
  void _PlaceEntry(int place, const GameLibrary::PLAY_VIEW_ROOM_DATA& entry);
  void _UpdateEntries();

  int m_Places = 0;
  std::array<std::unique_ptr<CGameScript_ButtonSpriteTask>, kEntryPlaces> m_Front;
  std::array<std::unique_ptr<CGameScript_ButtonSpriteTask>, kEntryPlaces> m_Back;
  std::array<std::unique_ptr<CGameScript_DivideSpriteTask>, kEntryPlaces> m_Thumbnails;
  std::array<SCENE_CAPTION, kEntryPlaces> m_EntryCaptions;
  std::array<int, kEntryPlaces> m_Entries{};
  int m_Room = 0;
  int m_SubPage = 0;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
