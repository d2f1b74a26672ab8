/*
 * Keeps one sheet of numbered thumbnail slots, with radio buttons for its categories and
 * sub-pages. After Create the scene selects a category, calls ShowPages and then SetSlot for each
 * slot, since Create gives the page and slot buttons no position. In each frame UpdateButtons
 * feeds the cursor to the three button groups, and ReadButtons then reports what was clicked. The
 * sheet knows nothing of the scene's list: it remembers m_Category and m_SubPage, from which the
 * scene works out the entry behind a slot.
 */
#include "game/menu/ThumbnailSheet.h"

#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

namespace {


// A button whose five state cells are the rows of one column of its picture.
void CreateColumnButton(VostGameSDK4th::GameBase::CButton& button, VostGameSDK4th::GameBase::CButton::ITexture* picture,
                        int cols, int col) {
  button.Create(picture, cols, 5, col, 0, col, 1, col, 2, col, 3, col, 4);
}

}  // namespace

ScenePictureFiles CThumbnailSheet::ScenePictures() {
  return {"obj\\f002_003.bmp", "obj\\f002_004.bmp", "obj\\f002_005.bmp", "obj\\f002_002.bmp",
          "obj\\f002_000.bmp", "obj\\f003_000.bmp", "obj\\f003_002.bmp"};
}

void CThumbnailSheet::Create(IMenuApp* app, float s) {
  static_assert(kCategoryCount == 3, "one title picture a category in ScenePictures");
  // Paired by position with the seven names of ScenePictures, so both lists must change together.
  LoadScenePictures({&m_Titles[0], &m_Titles[1], &m_Titles[2], &m_CategoryPicture, &m_PagePicture, &m_FramePicture,
                     &m_DigitPicture},
                    ScenePictures());
  m_Digits = VostGameSDK4th::GameBase::CDivideTexture(&m_DigitPicture, 10, 1);
  for (int i = 0; i < kCategoryCount; ++i) {
    CreateColumnButton(m_CategoryButtons[i], &m_CategoryPicture, kCategoryCount, i);
    SetRadio(m_CategoryButtons[i]);
    PlaceButton(m_CategoryButtons[i], 0, 181.0f + 55.0f * float(i), s);
    m_CategoryGroup.AddButton(&m_CategoryButtons[i], nullptr);
  }
  for (int i = 0; i < kPageCount; ++i) {
    CreateColumnButton(m_PageButtons[i], &m_PagePicture, kPageCount, i);
    SetRadio(m_PageButtons[i]);
    m_PageGroup.AddButton(&m_PageButtons[i], nullptr);
  }
  for (int i = 0; i < kSlotCount; ++i) {
    CreateColumnButton(m_SlotButtons[i], &m_FramePicture, 1, 0);
    SetPush(m_SlotButtons[i]);
    m_SlotGroup.AddButton(&m_SlotButtons[i], nullptr);
  }
  for (CButtonManager* group : {&m_CategoryGroup, &m_PageGroup, &m_SlotGroup}) {
    group->SetOwner(app);
    group->m_State = BUTTON_GROUP_OPEN;
  }
  _UpdateHitRects(s);
}

void CThumbnailSheet::Restore() {
  for (CButtonManager* group : {&m_CategoryGroup, &m_PageGroup, &m_SlotGroup}) group->Restore();
}

// Has to follow any placing of buttons. Parked ones are passed over, so they keep the rect that
// parking left them with.
void CThumbnailSheet::_UpdateHitRects(float s) {
  for (CButtonManager* group : {&m_CategoryGroup, &m_PageGroup, &m_SlotGroup})
    for (BUTTON_ENTRY& entry : group->m_Buttons)
      if (!IsParked(*entry.button)) UpdateHitRect(*entry.button, s);
}

// Changes only the checked button and m_Category; filling the slots for the new category is left
// to the caller.
void CThumbnailSheet::SelectCategory(int category) {
  m_Category = category;
  for (int i = 0; i < kCategoryCount; ++i) {
    if (i == category)
      m_CategoryButtons[i].Check();
    else
      m_CategoryButtons[i].Uncheck();
  }
}

// Button i stands at x 407 + step * i: with a step of 64, button 2 is at 535. Buttons from index
// pages on are disabled and parked, and no more than kPageCount are shown however large pages is.
void CThumbnailSheet::ShowPages(int pages, int subPage, float step, float s) {
  m_SubPage = subPage;
  for (int i = 0; i < kPageCount; ++i) {
    auto& button = m_PageButtons[i];
    if (i >= pages) {
      button.Disable();
      ParkButton(button);
    } else {
      if (i == subPage)
        button.Check();
      else
        button.Uncheck();
      PlaceButton(button, 407.0f + step * float(i), 28, s);
    }
    _UpdateHitRects(s);
  }
}

void CThumbnailSheet::SetSlot(int slot, SlotState state, const std::string& thumbnail, float s) {
  m_SlotState[slot] = state;
  // Released whatever the new state, because DrawSlots draws any thumbnail that is loaded; a
  // locked or parked slot would otherwise still show the picture of the page before.
  m_Thumbnails[slot].Release();
  auto& button = m_SlotButtons[slot];
  if (state == SlotState::Parked) {
    button.Disable();
    ParkButton(button);
  } else {
    PlaceButton(button, SlotX(slot), SlotY(slot), s);
    if (state == SlotState::Unlocked) {
      LoadScenePicture(m_Thumbnails[slot], thumbnail.c_str());
      button.Uncheck();
    } else {
      button.Disable();
    }
  }
  _UpdateHitRects(s);
}

// With the question open the groups get an off-screen cursor and no click, but are still updated,
// so a button that was under the cursor can let go of it.
void CThumbnailSheet::UpdateButtons(bool click, POINT cursor, bool questionClosed) {
  for (CButtonManager* group : {&m_CategoryGroup, &m_PageGroup, &m_SlotGroup}) {
    if (questionClosed)
      group->UpdateCursor(click, cursor.x, cursor.y);
    else
      group->UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  }
  for (CButtonManager* group : {&m_CategoryGroup, &m_PageGroup, &m_SlotGroup}) group->Update();
}

// The false for questionClosed is what selects the off-screen branch; the cursor passed here is
// not read on that path.
void CThumbnailSheet::ForgetCursor() { UpdateButtons(false, POINT{kOffScreenCursor, kOffScreenCursor}, false); }

// Category and page clicks are answered here through the callbacks. A clicked slot ends the scan
// and is returned, so there is at most one a frame, and its click sound is left to the scene.
int CThumbnailSheet::ReadButtons(IMenuApp* app, const std::function<void(int)>& changeCategory,
                                 const std::function<void(int)>& changePage) {
  const auto read = [app](VostGameSDK4th::GameBase::IButton& button) {
    if (button.IsEnter()) app->PlaySystemSound2();
    return button.IsOnCheck();
  };
  for (int i = 0; i < kCategoryCount; ++i)
    if (read(m_CategoryButtons[i])) {
      app->PlaySystemSound0();
      changeCategory(i);
    }
  for (int i = 0; i < kPageCount; ++i)
    if (read(m_PageButtons[i])) {
      app->PlaySystemSound0();
      changePage(i);
    }
  for (int i = 0; i < kSlotCount; ++i)
    if (read(m_SlotButtons[i])) return i;
  return -1;
}

void CThumbnailSheet::DrawTitle(float s) {
  if (m_Category < 0 || m_Category >= kCategoryCount) return;  // a category past the three has no title
  const D3DMATRIX placed = DesignPlacement(0, 0, s);
  m_Titles[m_Category].DrawTransform(&placed, 0, 0, kOpaque);
}

void CThumbnailSheet::DrawNumber(float s, int value, float tensX, float unitsX, float y) {
  const D3DMATRIX tens = DesignPlacement(tensX, y, s), units = DesignPlacement(unitsX, y, s);
  // Two digits with a leading zero: 7 shows as 07, and 123 as 23, its hundreds dropped.
  m_Digits.DrawTransform(tens, 0, 0, kOpaque, value / 10 % 10, 0);
  m_Digits.DrawTransform(units, 0, 0, kOpaque, value % 10, 0);
}

void CThumbnailSheet::DrawSlots(float s, int firstNumber,
                                const std::function<void(int slot, float x, float y)>& extra) {
  m_SlotGroup.DrawTransformColor(VostGameSDK4th::Base::Math::Scaling(s, s), kOpaque);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Offsets from the first slot, not positions; extra receives them as they are and has to add
    // its own origin.
    const float x = 240.0f * float(slot % kColumns), y = 150.0f * float(slot / kColumns);
    if (m_Thumbnails[slot].IsCreated()) {
      const D3DMATRIX placed = DesignPlacement(364 + x, 117 + y, s);
      m_Thumbnails[slot].DrawTransform(&placed, 0, 0, kOpaque);
    }
    // A locked slot shows its number without a thumbnail; a parked one shows neither.
    if (m_SlotState[slot] == SlotState::Parked) continue;
    DrawNumber(s, firstNumber + slot, 377 + x, 394 + x, 213 + y);
    if (extra) extra(slot, x, y);
  }
}

void CThumbnailSheet::DrawGroups(float s) {
  const D3DMATRIX scale = VostGameSDK4th::Base::Math::Scaling(s, s);
  m_CategoryGroup.DrawTransformColor(scale, kOpaque);
  m_PageGroup.DrawTransformColor(scale, kOpaque);
}
