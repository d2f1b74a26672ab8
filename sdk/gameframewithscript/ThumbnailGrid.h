// The places of one page of the frame's galleries and of its save and load scene: per place a
// back button, a thumbnail, a front button that takes the clicks and a caption picture, laid out
// by a "#frame" record on a grid of columns (place k at origin + step x (k mod columns,
// k div columns) for each part).
#pragma once

#include "sdk/gameframewithscript/SceneLayout.h"

#include <memory>
#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

class CThumbnailGrid {
 public:
  static constexpr int kPlaces = CSceneLayout::kMaxGridPlaces;

  CThumbnailGrid(CTexturePool* pool, const SCENE_FRAME& frame) : m_Pool(pool), m_Frame(frame) {}
  ~CThumbnailGrid() { Clear(); }
  CThumbnailGrid(const CThumbnailGrid&) = delete;
  CThumbnailGrid& operator=(const CThumbnailGrid&) = delete;

  // The columns of the page grid, for the positions of the places.
  void SetColumns(int columns) { m_Columns = columns; }
  // Every place emptied: buttons, thumbnails and captions gone, pictures handed back.
  void Clear();
  // The front and back buttons of the place (a button that stays checked once clicked).
  void LoadButtons(int place);
  // The thumbnail of the place, whole, without colour key; false when it does not load.
  bool LoadThumbnail(int place, const std::string& file);
  // The caption of the place (colour key on), hidden; nothing when the picture does not load.
  void LoadCaption(int place, const std::string& file);
  void Disable(int place);
  void Check(int place);
  // Every enabled button.
  void UncheckAll();

  // Null for an empty place or one outside the grid.
  CGameScript_ButtonSpriteTask* Front(int place) { return _Valid(place) ? m_Places[place].front.get() : nullptr; }
  CGameScript_ButtonSpriteTask* Back(int place) { return _Valid(place) ? m_Places[place].back.get() : nullptr; }
  CGameScript_DivideSpriteTask* Thumbnail(int place) {
    return _Valid(place) ? m_Places[place].thumbnail.get() : nullptr;
  }
  GameBase::CMotionTextureBase* Caption(int place) { return _Valid(place) ? m_Places[place].caption.get() : nullptr; }
  // Where a part of the place stands (SCENE_FRAME::PART_...).
  POINT Position(int part, int place) const;

  // The cursor entered the place: its caption comes in when hidden, every other visible one
  // not going out goes out.
  void EnterCaption(int place);
  void LeaveCaptions();

  // Thumbnails and captions; the buttons are updated by the scene with their cursor.
  void UpdatePictures();
  // The back buttons, the thumbnails, then the front buttons.
  void Draw();
  void DrawCaptions();
  void Restore();
  void Suspend();
  void Resume();

 private:
  struct PLACE {
    std::unique_ptr<CGameScript_ButtonSpriteTask> front, back;
    std::unique_ptr<CGameScript_DivideSpriteTask> thumbnail;
    ITexture* captionPicture = nullptr;
    std::unique_ptr<GameBase::CMotionTextureBase> caption;
  };
  static bool _Valid(int place) { return place >= 0 && place < kPlaces; }
  std::unique_ptr<CGameScript_ButtonSpriteTask> _LoadButton(const SCRIPT_LAYOUT_BUTTON& look, POINT at);
  template <class Action>
  void _ForEachTask(Action action);

  CTexturePool* m_Pool;
  const SCENE_FRAME& m_Frame;
  int m_Columns = 1;
  PLACE m_Places[kPlaces];
};

}  // namespace VostGameSDK4th::GameFrameWithScript
