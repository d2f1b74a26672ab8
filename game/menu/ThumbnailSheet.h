// The sheet the CG gallery and the replay list share: three category (room) buttons with their
// titles, up to four sub-page buttons, twelve thumbnail slots in three columns and four rows,
// and the digits drawn beside the slots.
#pragma once

#include "game/menu/MenuLayout.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/MenuApp.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/gamebase/texture/DivideTexture.h"

#include <functional>

enum class SlotState { Parked, Locked, Unlocked };

class CThumbnailSheet {
 public:
  static constexpr int kCategoryCount = 3;
  static constexpr int kPageCount = 4;
  static constexpr int kSlotCount = 12;
  static constexpr int kColumns = 3;

  // The pictures Create loads: the category titles, the category, page, slot frame and digit
  // pictures.
  static ScenePictureFiles ScenePictures();
  // Pictures and buttons; the groups open, linked to the application.
  void Create(IMenuApp* app, float s);
  void Restore();

  // Checks the category's button alone; a category without a button checks none.
  void SelectCategory(int category);
  // Sub-pages 0..pages-1 shown at design x 407 + step x i, the current one checked; the rest
  // disabled and parked.
  void ShowPages(int pages, int subPage, float step, float s);
  // The slot's state; an unlocked slot loads its thumbnail.
  void SetSlot(int slot, SlotState state, const std::string& thumbnail, float s);
  SlotState GetSlotState(int slot) const { return m_SlotState[slot]; }

  // The cursor and click while the question is closed, none otherwise; then every group.
  void UpdateButtons(bool click, POINT cursor, bool questionClosed);
  // Forgets hovers and presses: the groups updated with no cursor.
  void ForgetCursor();

  // Hover and click sounds of the three groups; a clicked category or sub-page button goes to
  // its callback. The first clicked slot, or -1.
  int ReadButtons(IMenuApp* app, const std::function<void(int)>& changeCategory,
                  const std::function<void(int)>& changePage);

  void DrawTitle(float s);
  // The frames, then per slot its thumbnail, the two digits of its number when not parked, and
  // what `extra` draws for it.
  void DrawSlots(float s, int firstNumber, const std::function<void(int slot, float x, float y)>& extra);
  void DrawGroups(float s);
  // Two digits of a value under 100 at the design positions (tens, units).
  void DrawNumber(float s, int value, float tensX, float unitsX, float y);

  int m_Category = 0;
  int m_SubPage = 0;
  CButtonManager m_CategoryGroup, m_PageGroup, m_SlotGroup;
  VostGameSDK4th::GameBase::CButton m_CategoryButtons[kCategoryCount];
  VostGameSDK4th::GameBase::CButton m_PageButtons[kPageCount];
  VostGameSDK4th::GameBase::CButton m_SlotButtons[kSlotCount];

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  void _UpdateHitRects(float s);

  CTextureMulti m_Titles[kCategoryCount];
  CTextureMulti m_CategoryPicture, m_PagePicture, m_FramePicture, m_DigitPicture;
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
  CTextureMulti m_Thumbnails[kSlotCount];
  SlotState m_SlotState[kSlotCount] = {};
};

// Design position of slot i's frame button.
inline float SlotX(int slot) { return 330.0f + 240.0f * float(slot % CThumbnailSheet::kColumns); }
inline float SlotY(int slot) { return 103.0f + 150.0f * float(slot / CThumbnailSheet::kColumns); }
