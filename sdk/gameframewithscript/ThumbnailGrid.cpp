/*
 * Fills, animates and draws the fixed array of places behind a gallery page or a save and load
 * scene. The Load methods take each part's position from the frame record at loading time, so
 * SetColumns has to come before them. Parts may be absent, and the loops over the places test for
 * null. The grid owns its tasks, but caption pictures go back to the pool in LoadCaption and
 * Clear, so the pool must outlive the grid, as must the frame record, which is held by reference.
 */
#include "sdk/gameframewithscript/ThumbnailGrid.h"

#include "sdk/base/math/SaturatedInt.h"

namespace VostGameSDK4th::GameFrameWithScript {

POINT CThumbnailGrid::Position(int part, int place) const {
  using Base::Math::SaturatedInt;
  // A column count below 1 counts as one column, which keeps the remainder and division defined.
  // With 4 columns, place 6 gives 6 % 4 = 2 and 6 / 4 = 1: two x steps and one y step from the
  // part's origin.
  const int columns = m_Columns < 1 ? 1 : m_Columns;
  // The product is taken in 64 bits, as a large step from a layout could overflow an int before
  // the sum is narrowed for POINT.
  return POINT{SaturatedInt(m_Frame.origin[part][0] + int64_t(m_Frame.step[part][0]) * (place % columns)),
               SaturatedInt(m_Frame.origin[part][1] + int64_t(m_Frame.step[part][1]) * (place / columns))};
}

void CThumbnailGrid::Clear() {
  for (PLACE& place : m_Places) {
    place.front.reset();
    place.back.reset();
    place.thumbnail.reset();
    // The caption was built on the raw picture pointer, so it goes before the picture is released.
    place.caption.reset();
    if (place.captionPicture) m_Pool->ReleaseTexture(place.captionPicture);
    place.captionPicture = nullptr;
  }
}

std::unique_ptr<CGameScript_ButtonSpriteTask> CThumbnailGrid::_LoadButton(const SCRIPT_LAYOUT_BUTTON& look, POINT at) {
  auto task = std::make_unique<CGameScript_ButtonSpriteTask>(m_Pool);
  // A button that fails to load is still returned, unplaced, so Front and Back can be non-null for
  // it; that is why users test GetButton as well.
  if (!task->Load(kKindStaysChecked, look.file, true, look.columns, look.rows, look.cells)) return task;
  task->SetPosition(at.x, at.y);
  task->m_Form.bright = 255;
  return task;
}

void CThumbnailGrid::LoadButtons(int place) {
  if (!_Valid(place)) return;
  m_Places[place].front = _LoadButton(m_Frame.front, Position(SCENE_FRAME::PART_FRONT, place));
  m_Places[place].back = _LoadButton(m_Frame.back, Position(SCENE_FRAME::PART_BACK, place));
}

bool CThumbnailGrid::LoadThumbnail(int place, const std::string& file) {
  if (!_Valid(place)) return false;
  auto task = std::make_unique<CGameScript_DivideSpriteTask>(m_Pool);
  // On failure the place keeps the thumbnail it had, whereas LoadCaption drops the old caption
  // first.
  if (!task->Load(file, false, 1, 1)) return false;
  const POINT at = Position(SCENE_FRAME::PART_THUMBNAIL, place);
  task->SetPosition(at.x, at.y);
  task->m_Form.bright = 255;
  m_Places[place].thumbnail = std::move(task);
  return true;
}

void CThumbnailGrid::LoadCaption(int place, const std::string& file) {
  if (!_Valid(place)) return;
  PLACE& slot = m_Places[place];
  slot.caption.reset();
  if (slot.captionPicture) m_Pool->ReleaseTexture(slot.captionPicture);
  slot.captionPicture = m_Pool->GetTexture(file, true);
  if (!slot.captionPicture) return;
  const POINT at = Position(SCENE_FRAME::PART_CAPTION, place);
  slot.caption = CreateCaptionMotion(m_Frame.captionKind, slot.captionPicture, at.x, at.y);
}

void CThumbnailGrid::Disable(int place) {
  for (CGameScript_ButtonSpriteTask* task : {Front(place), Back(place)})
    if (task && task->GetButton()) task->GetButton()->Disable();
}

void CThumbnailGrid::Check(int place) {
  if (CGameScript_ButtonSpriteTask* task = Front(place); task && task->GetButton()) task->GetButton()->Check();
}

// Unchecking a button also enables it: a disabled place (a locked CG, an empty slot to load)
// is left as it is.
void CThumbnailGrid::UncheckAll() {
  for (PLACE& place : m_Places)
    for (CGameScript_ButtonSpriteTask* task : {place.front.get(), place.back.get()})
      if (task && task->GetButton() && !task->GetButton()->IsDisable()) task->GetButton()->Uncheck();
}

void CThumbnailGrid::EnterCaption(int place) {
  for (int i = 0; i < kPlaces; ++i) {
    GameBase::CMotionTextureBase* caption = m_Places[i].caption.get();
    if (!caption) continue;
    if (i == place) {
      // A caption still going out counts as visible and is not restarted. A place outside the
      // grid, such as -1, matches none, so all visible captions go out.
      if (!caption->IsVisible()) caption->StartIn();
    } else if (caption->IsVisible() && !caption->IsOut()) {
      caption->StartOut();
    }
  }
}

void CThumbnailGrid::LeaveCaptions() {
  for (PLACE& place : m_Places)
    if (place.caption && place.caption->IsVisible() && !place.caption->IsOut()) place.caption->StartOut();
}

void CThumbnailGrid::UpdatePictures() {
  for (PLACE& place : m_Places) {
    if (place.caption) place.caption->Update();
  }
  for (PLACE& place : m_Places)
    if (place.thumbnail) place.thumbnail->Update();
}

void CThumbnailGrid::Draw() {
  // One pass per layer, so where neighbouring places overlap, a front button still covers every
  // thumbnail.
  for (PLACE& place : m_Places)
    if (place.back) place.back->Draw();
  for (PLACE& place : m_Places)
    if (place.thumbnail) place.thumbnail->Draw();
  for (PLACE& place : m_Places)
    if (place.front) place.front->Draw();
}

void CThumbnailGrid::DrawCaptions() {
  for (PLACE& place : m_Places)
    if (place.caption) place.caption->Draw();
}

template <class Action>
void CThumbnailGrid::_ForEachTask(Action action) {
  for (PLACE& place : m_Places)
    if (place.caption) action(*place.caption);
  for (PLACE& place : m_Places)
    if (place.front) action(*place.front);
  for (PLACE& place : m_Places)
    if (place.back) action(*place.back);
  for (PLACE& place : m_Places)
    if (place.thumbnail) action(*place.thumbnail);
}

void CThumbnailGrid::Restore() {
  _ForEachTask([](GameBase::ITask& task) { task.Restore(); });
}

void CThumbnailGrid::Suspend() {
  _ForEachTask([](GameBase::ITask& task) { task.Suspend(); });
}

void CThumbnailGrid::Resume() {
  _ForEachTask([](GameBase::ITask& task) { task.Resume(); });
}

}  // namespace VostGameSDK4th::GameFrameWithScript
