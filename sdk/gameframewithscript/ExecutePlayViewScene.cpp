/*
 * Shows the replay entries of one room, a page at a time. Initialize reads the layout and picks
 * room 0; _SelectCategory sets the room and goes to its first page, and _SelectSubPage clears the
 * places and has _PlaceEntry build each one again. The buttons, thumbnails, captions and entry
 * numbers lie in parallel arrays indexed by place, where null means that the place lacks that
 * part. Update feeds the entry buttons before it handles room and page clicks, since those replace
 * the buttons.
 */
#include "sdk/gameframewithscript/ExecutePlayViewScene.h"

#include "sdk/base/math/SaturatedInt.h"

#include <algorithm>

namespace VostGameSDK4th::GameFrameWithScript {

CExecutePlayViewScene::CExecutePlayViewScene() = default;
CExecutePlayViewScene::~CExecutePlayViewScene() = default;

// The range is tested before ExtraData is indexed, so an entry number outside the flags simply
// counts as locked.
bool CExecutePlayViewScene::IsUnlocked(int entry) {
  return entry >= 0 && entry < kUnlockFlags && GetOwner()->GetConfigData().ExtraData[size_t(entry)] != 0;
}

// Rounds up: 25 entries on 12 places give (25 + 11) / 12 = 3 pages. An empty room still has one
// page, and without places the early return avoids a division by zero.
int CExecutePlayViewScene::GetPageCount(int room) {
  if (m_Places == 0) return 1;
  const int count = GetOwner()->GetConfigData().GetPlayViewCount(room);
  return std::max(1, (count + m_Places - 1) / m_Places);
}

void CExecutePlayViewScene::Initialize() {
  _BeginLayout();
  const unsigned records = CSceneLayout::RECORD_PAGE_FRAME_NUM | CSceneLayout::RECORD_FRAME |
                           CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_SHOW_OBJECT;
  if (!_ReadLayout(kLayoutFile, records, kSceneButtonKeys)) return;
  CSceneLayout& layout = *GetLayout();
  // Set before _SelectCategory, because the page count and the filling of the page both depend on
  // it; an unusable grid leaves the pages empty.
  m_Places = layout.CheckGrid(kLayoutFile) ? layout.m_GridColumns * layout.m_GridRows : 0;
  _Check(PLACE_PLAYVIEW);
  _SelectCategory(0);
}

// Calls the action on each task the page really has; locked entries have no thumbnail or caption,
// and unfilled places have nothing.
template <class Action>
void CExecutePlayViewScene::_ForEachEntryTask(Action action) {
  for (SCENE_CAPTION& caption : m_EntryCaptions)
    if (caption.motion) action(*caption.motion);
  for (auto* tasks : {&m_Front, &m_Back})
    for (auto& task : *tasks)
      if (task) action(*task);
  for (auto& task : m_Thumbnails)
    if (task) action(*task);
}

void CExecutePlayViewScene::Update() {
  CSceneLayout& layout = *GetLayout();
  _UpdateMessageBox();
  _UpdateQuitFade();
  layout.Update();
  for (SCENE_CAPTION& caption : m_EntryCaptions)
    if (caption.motion) caption.motion->Update();
  for (auto& task : m_Thumbnails)
    if (task) task->Update();
  _UpdateReturnKey();
  _UpdateEntries();
  if (!_UpdatePageButtons(CAPTION_ON_ENTER)) layout.LeaveCaptions();
  _AnswerQuestion();
  // Rooms come before pages; choosing a room also goes back to its page 0.
  for (int room = 0; room < 10; ++room)
    if (_IsOnCheck(PLACE_CATEGORY + room)) _SelectCategory(room);
  for (int page = 0; page < 10; ++page)
    if (_IsOnCheck(PLACE_PAGE + page)) _SelectSubPage(page);
  _NavigationActions(true);
}

// Every entry button gets the cursor; an entry's caption comes in as the cursor enters its front
// button and goes out when the cursor rests on no entry or on one already chosen. A click only
// leaves the front button checked.
void CExecutePlayViewScene::_UpdateEntries() {
  const bool blocked = _IsInputBlocked();
  bool overEntry = false;
  for (int place = 0; place < kEntryPlaces; ++place) {
    CGameScript_ButtonSpriteTask* task = m_Front[place].get();
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    // The button is fed in any case; one already chosen just doesn't hold the caption on screen.
    if (_FeedButton(*button, blocked) && !(task->GetKind() == kKindStaysChecked && button->IsCheck())) overEntry = true;
    task->Update();
    if (!_IsControlBusy() && button->IsEnter()) {
      GetOwner()->PlaySystemSound0();
      SwitchCaptions(m_EntryCaptions, place);
    }
  }
  // The back buttons follow the cursor too, but have no say in which caption shows.
  for (auto& task : m_Back) {
    if (!task || !task->GetButton()) continue;
    _FeedButton(*task->GetButton(), blocked);
    task->Update();
  }
  // No place matches -1, so the caption that is showing goes out.
  if (!overEntry) SwitchCaptions(m_EntryCaptions, -1);
}

void CExecutePlayViewScene::Draw() {
  CSceneLayout& layout = *GetLayout();
  layout.DrawObjects();
  layout.DrawPagePictures();
  layout.DrawButtons();
  // The thumbnail lies between its back and front buttons; a locked place shows just the two
  // buttons.
  for (auto& task : m_Back)
    if (task) task->Draw();
  for (auto& task : m_Thumbnails)
    if (task) task->Draw();
  for (auto& task : m_Front)
    if (task) task->Draw();
  if (_CaptionsShown()) {
    layout.DrawCaptions();
    for (SCENE_CAPTION& caption : m_EntryCaptions)
      if (caption.motion) caption.motion->Draw();
  }
  _DrawMessageBoxAndFade();
}

void CExecutePlayViewScene::Restore() {
  CLayoutExecuteScene::Restore();
  _ForEachEntryTask([](GameBase::ITask& task) { task.Restore(); });
}

void CExecutePlayViewScene::Suspend() {
  CLayoutExecuteScene::Suspend();
  _ForEachEntryTask([](GameBase::ITask& task) { task.Suspend(); });
}

void CExecutePlayViewScene::Resume() {
  CLayoutExecuteScene::Resume();
  _ForEachEntryTask([](GameBase::ITask& task) { task.Resume(); });
}

void CExecutePlayViewScene::Finalize() {
  // The captions' textures go back to the frame's pool here, which destroying the arrays would not
  // do.
  _ClearPage();
  _EndLayout();
}

// --- rooms and pages ---

void CExecutePlayViewScene::_SelectCategory(int room) {
  // m_Room has to be set before _SelectSubPage, which picks the entries by it.
  GetLayout()->SelectCategory(room, GetPageCount(room));
  m_Room = room;
  _SelectSubPage(0);
}

void CExecutePlayViewScene::_SelectSubPage(int page) {
  GetLayout()->SelectPage(m_Room, page);
  m_SubPage = page;
  _ClearPage();
  if (m_Places == 0) return;
  // The room's entries in file order fill the page from its first place on.
  int inRoom = 0, place = 0;
  for (const GameLibrary::PLAY_VIEW_ROOM_DATA& entry : GetOwner()->GetConfigData().GetPlayViewTable()) {
    // inRoom counts entries of this room alone, as the test stops at a foreign room before the
    // increment. With 12 places, page 2 skips the room's first 24 entries.
    if (entry.room != m_Room || inRoom++ < page * m_Places) continue;
    _PlaceEntry(place, entry);
    if (++place == m_Places) break;
  }
}

// Can be called on places that are already empty. The motion was made from the texture, so it is
// destroyed before the texture is released, and the null pointer keeps a second call from
// releasing it again.
void CExecutePlayViewScene::_ClearPage() {
  CTexturePool& pool = GetOwner()->GetTexturePool();
  for (int place = 0; place < kEntryPlaces; ++place) {
    m_Front[place].reset();
    m_Back[place].reset();
    m_Thumbnails[place].reset();
    SCENE_CAPTION& caption = m_EntryCaptions[place];
    caption.motion.reset();
    if (caption.texture) pool.ReleaseTexture(caption.texture);
    caption.texture = nullptr;
    m_Entries[place] = -1;
  }
}

void CExecutePlayViewScene::_PlaceEntry(int place, const GameLibrary::PLAY_VIEW_ROOM_DATA& entry) {
  CSceneLayout& layout = *GetLayout();
  const SCENE_FRAME& frame = layout.m_Frame;
  CTexturePool& pool = GetOwner()->GetTexturePool();
  const int column = place % layout.m_GridColumns, row = place / layout.m_GridColumns;
  // Every part has its own origin and step: in a grid of 4 columns, place 6 is column 2, row 1, so
  // an x origin of 40 and a step of 150 give 340. The sum is made in 64 bits, since layout values
  // could overflow an int.
  const auto at = [&](int part, int* x, int* y) {
    *x = Base::Math::SaturatedInt(frame.origin[part][0] + int64_t(frame.step[part][0]) * column);
    *y = Base::Math::SaturatedInt(frame.origin[part][1] + int64_t(frame.step[part][1]) * row);
  };
  const bool unlocked = IsUnlocked(entry.number);
  const auto makeButton = [&](const SCRIPT_LAYOUT_BUTTON& look, int part) {
    auto task = std::make_unique<CGameScript_ButtonSpriteTask>(&pool);
    // A button whose picture fails to load is left null, and the loops over the places pass it by.
    if (!task->Load(kKindStaysChecked, look.file, true, std::max(1, look.columns), std::max(1, look.rows), look.cells))
      return std::unique_ptr<CGameScript_ButtonSpriteTask>();
    int x = 0, y = 0;
    at(part, &x, &y);
    task->SetPosition(x, y);
    task->m_Form.bright = 255;
    if (!unlocked) task->GetButton()->Disable();
    return task;
  };
  m_Front[place] = makeButton(frame.front, SCENE_FRAME::PART_FRONT);
  m_Back[place] = makeButton(frame.back, SCENE_FRAME::PART_BACK);
  m_Entries[place] = entry.number;
  // A locked entry keeps its number and its two disabled buttons, but gets no thumbnail or
  // caption.
  if (!unlocked) return;
  int x = 0, y = 0;
  auto thumbnail = std::make_unique<CGameScript_DivideSpriteTask>(&pool);
  // A thumbnail that fails to load is left out, and the caption is still tried.
  if (thumbnail->Load(entry.picture, false, 1, 1)) {
    at(SCENE_FRAME::PART_THUMBNAIL, &x, &y);
    thumbnail->SetPosition(x, y);
    thumbnail->m_Form.bright = 255;
    m_Thumbnails[place] = std::move(thumbnail);
  }
  SCENE_CAPTION& caption = m_EntryCaptions[place];
  caption.texture = pool.GetTexture(entry.caption, true);
  if (!caption.texture) return;
  at(SCENE_FRAME::PART_CAPTION, &x, &y);
  caption.motion = CreateCaptionMotion(frame.captionKind, caption.texture, x, y);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
