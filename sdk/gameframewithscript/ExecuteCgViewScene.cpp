/*
 * Shows one page of CG thumbnails at a time and hands clicks on them to the viewer. The pair
 * m_Category and m_Page decides what is loaded: _SelectCategory works out the page count and goes
 * to page 0, and _SelectSubPage refills the grid from the CG records. _OpenViewer writes the
 * chosen CG into the shared CgViewSelection, and Resume reads the same object to find the page to
 * turn to. A frame counter holds the mouse back for a while after either step.
 */
#include "sdk/gameframewithscript/ExecuteCgViewScene.h"

#include "sdk/gameframewithscript/CgViewSelection.h"

#include <algorithm>

namespace VostGameSDK4th::GameFrameWithScript {

using GameLibrary::CG_VIEW_DATA;

namespace {
constexpr char kCgViewLayoutFile[] = "cfg\\CgViewScene.ini";
constexpr unsigned kCgViewRecords = CSceneLayout::RECORD_PAGE_FRAME_NUM | CSceneLayout::RECORD_FRAME |
                              CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_SHOW_OBJECT;
}  // namespace

CExecuteCgViewScene::CExecuteCgViewScene() = default;
CExecuteCgViewScene::~CExecuteCgViewScene() = default;

void CExecuteCgViewScene::Initialize() {
  _BeginLayout();
  GetCgViewSelection() = CgViewSelection{};
  // Made before the layout file is read, because Draw, Suspend and Resume use the grid without a
  // null check even when the read fails and Initialize returns early.
  m_pGrid = std::make_unique<CThumbnailGrid>(&GetOwner()->GetTexturePool(), GetLayout()->m_Frame);
  if (!_ReadLayout(kCgViewLayoutFile, kCgViewRecords, kSceneButtonKeys)) return;
  m_GridUsable = GetLayout()->CheckGrid(kCgViewLayoutFile);
  m_pGrid->SetColumns(GetLayout()->m_GridColumns);
  _Check(PLACE_CGVIEW);
  _SelectCategory(0);
}

// The callers rely on the 0: _SelectSubPage then loads nothing, and _SelectCategory and Resume
// skip their divisions.
int CExecuteCgViewScene::_PlacesPerPage() {
  return m_GridUsable ? GetLayout()->m_GridColumns * GetLayout()->m_GridRows : 0;
}

// One unlocked variant is enough. An id outside the flag list counts as locked, and so does a
// record without variants.
bool CExecuteCgViewScene::_IsUnlocked(const CG_VIEW_DATA& record) {
  const std::vector<int32_t>& flags = GetOwner()->GetConfigData().CgViewFlag;
  return std::any_of(record.variants.begin(), record.variants.end(), [&](const GameLibrary::CG_VIEW_VARIANT& v) {
    return v.id >= 0 && v.id < int(flags.size()) && flags[size_t(v.id)] != 0;
  });
}

// A category or page from the viewer may lie beyond the ten buttons and page pictures of each.
void CExecuteCgViewScene::_SelectCategory(int category) {
  category = std::clamp(category, 0, kCategories - 1);
  const int places = _PlacesPerPage();
  const int records = GetOwner()->GetConfigData().GetCgViewCount(category);
  // Rounds up, so 25 records on 12 places give (25 + 11) / 12 = 3 pages. An empty category still
  // has one page.
  const int pages = places > 0 ? std::max(1, (records + places - 1) / places) : 1;
  GetLayout()->SelectCategory(category, pages);
  m_Category = category;
  _SelectSubPage(0);
}

void CExecuteCgViewScene::_SelectSubPage(int page) {
  page = std::clamp(page, 0, kPagesPerCategory - 1);
  GetLayout()->SelectPage(m_Category, page);
  m_Page = page;
  m_pGrid->Clear();
  const int places = _PlacesPerPage();
  const GameLibrary::CConfigData& config = GetOwner()->GetConfigData();
  for (int place = 0; place < places; ++place) {
    // Records run on across pages: with 12 places, place 3 of page 2 is record 27. The first
    // missing record ends the page, and the places after it stay cleared.
    const CG_VIEW_DATA* record = config.GetCgViewRecord(m_Category, page * places + place);
    if (!record) break;
    m_pGrid->LoadButtons(place);
    // A locked CG keeps its buttons, disabled, but gets neither thumbnail nor caption.
    if (!_IsUnlocked(*record)) {
      m_pGrid->Disable(place);
      continue;
    }
    m_pGrid->LoadThumbnail(place, record->thumbnail);
    m_pGrid->LoadCaption(place, record->caption);
  }
}

void CExecuteCgViewScene::Update() {
  if (m_Guarding) {
    // Renewed for one frame at a time, so the mouse guard lapses by itself once the count ends.
    // The 16th update also takes the check off the thumbnail that Resume marked.
    if (Base::Input::IMouse* mouse = GetOwner()->GetMouse()) mouse->SetGuardFrame(1);
    if (++m_GuardFrames >= kGuardFrames) {
      m_Guarding = false;
      m_pGrid->UncheckAll();
    }
  }
  _UpdateMessageBox();
  _UpdateQuitFade();
  GetLayout()->Update();
  m_pGrid->UpdatePictures();
  _UpdateReturnKey();
  _UpdateThumbnails();
  if (!_UpdatePageButtons(CAPTION_ON_ENTER)) GetLayout()->LeaveCaptions();
  _AnswerQuestion();
  _PageActions();
  _NavigationActions(true);
}

// Every front button takes the cursor (no one-button rule); the back buttons only follow it.
void CExecuteCgViewScene::_UpdateThumbnails() {
  const bool blocked = _IsInputBlocked();
  bool onThumbnail = false;
  for (int place = 0; place < CThumbnailGrid::kPlaces; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pGrid->Front(place);
    GameBase::IButton* button = task ? task->GetButton() : nullptr;
    if (!button) continue;
    // A checked thumbnail does not count here, so the captions leave while the cursor rests on it
    // alone.
    if (_FeedButton(*button, blocked) && !button->IsCheck()) onThumbnail = true;
    task->Update();
    if (_IsControlBusy()) continue;
    if (button->IsEnter()) {
      GetOwner()->PlaySystemSound0();
      m_pGrid->EnterCaption(place);
    }
    if (button->IsOnCheck()) _OpenViewer(place);
  }
  for (int place = 0; place < CThumbnailGrid::kPlaces; ++place) {
    CGameScript_ButtonSpriteTask* task = m_pGrid->Back(place);
    if (!task || !task->GetButton()) continue;
    _FeedButton(*task->GetButton(), blocked);
    task->Update();
  }
  if (!onThumbnail) m_pGrid->LeaveCaptions();
}

void CExecuteCgViewScene::_OpenViewer(int place) {
  // The index counts through the whole category, not the page; Resume splits it again with the
  // same number of places.
  GetCgViewSelection() = CgViewSelection{m_Category, m_Page * _PlacesPerPage() + place, 0, false};
  m_Guarding = true;
  m_GuardFrames = 0;
  GetOwner()->PlaySystemSound1();
  GetOwner()->_CallFastScene(ExecuteScene_CgView_Inner, kMenuTransition, kMenuTransitionFrames);
}

void CExecuteCgViewScene::_PageActions() {
  for (int category = 0; category < kCategories; ++category)
    if (_IsOnCheck(PLACE_CATEGORY + category)) _SelectCategory(category);
  for (int page = 0; page < kPagesPerCategory; ++page)
    if (_IsOnCheck(PLACE_PAGE + page)) _SelectSubPage(page);
}

void CExecuteCgViewScene::Draw() {
  CSceneLayout* layout = GetLayout();
  layout->DrawObjects();
  layout->DrawPagePictures();
  layout->DrawButtons();
  m_pGrid->Draw();
  _DrawCaptions();
  if (_CaptionsShown()) m_pGrid->DrawCaptions();
  _DrawMessageBoxAndFade();
}

void CExecuteCgViewScene::Restore() {
  CLayoutExecuteScene::Restore();
  m_pGrid->Restore();
}

void CExecuteCgViewScene::Suspend() {
  CLayoutExecuteScene::Suspend();
  m_pGrid->Suspend();
}

// Back from the viewer: the page of the CG it showed last, that CG checked while the guard runs.
void CExecuteCgViewScene::Resume() {
  CLayoutExecuteScene::Resume();
  m_pGrid->Resume();
  CgViewSelection& selection = GetCgViewSelection();
  if (!selection.returned) return;
  // Cleared at once, so that a later Resume without a new return from the viewer leaves the page
  // alone.
  selection.returned = false;
  m_pGrid->UncheckAll();
  _SelectCategory(selection.category);
  const int places = _PlacesPerPage();
  if (places > 0 && selection.index >= 0) {
    // With 12 places, index 29 turns to page 2 and checks place 5. The check has to follow the
    // page change, which clears the grid.
    _SelectSubPage(selection.index / places);
    m_pGrid->Check(selection.index % places);
  }
  m_Guarding = true;
  m_GuardFrames = 0;
}

void CExecuteCgViewScene::Finalize() {
  m_pGrid.reset();
  _EndLayout();
}

}  // namespace VostGameSDK4th::GameFrameWithScript
