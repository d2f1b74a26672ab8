// The CG gallery: the event pictures as thumbnails, twelve to a sheet in three categories, each
// with how many of its variants were seen; a click opens the viewer on top, and the gallery
// comes back on the sheet of the viewer's last CG.
#pragma once

#include "game/menu/SheetMenuScene.h"

class CCgViewScene : public CSheetMenuScene {
 public:
  static constexpr const char* kHeaderPicture = "obj\\f001_000.bmp";

  void Initialize() override;
  void Update() override;
  void Draw() override;

  void _UpdatePage(int subPage) override;

  int m_SelectedSlot = 0;
  int m_SeenCount[CThumbnailSheet::kSlotCount] = {};
  int m_VariantCount[CThumbnailSheet::kSlotCount] = {};

 private:
  void _FollowViewer();
  void _OpenViewer(int slot);

  CTextureMulti m_Slash;
};
