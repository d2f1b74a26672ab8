/*
 * Fills a sheet of thumbnails from the configuration's CG records and hands a clicked one to the
 * viewer scene. _UpdatePage works out the slot states and counts, and Draw only prints them.
 * Gallery and viewer are linked through the application's m_CgViewCategory, m_CgViewIndex,
 * m_CgViewReturn and m_ViewReturnState: _OpenViewer writes them before it pushes the viewer, and
 * Update acts on them before it looks at input.
 */
#include "game/menu/CgViewScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/menu/CgViewStepper.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"

using Velmora::CApp;

namespace {

constexpr int kGalleryBarEntry = 2;
constexpr float kCgPageStep = 60;

}  // namespace

void CCgViewScene::Initialize() {
  CApp* app = GetOwner();
  app->m_CgViewReturn = false;
  m_SelectedSlot = 0;
  _CreateSheetScene(kGalleryBarEntry, kHeaderPicture);
  LoadScenePicture(m_Slash, "obj\\f003_001.bmp");
  _ChangePage(0);
  app->m_ViewReturnState = 0;
}

void CCgViewScene::_UpdatePage(int subPage) {
  auto& config = GetOwner()->GetConfigData();
  const CCgViewStepper stepper(config);
  const float s = GetMenuScale();
  const int category = m_Sheet.m_Category;
  const int count = config.GetCgViewCount(category);
  // Rounds up to whole sheets: 25 CGs give 24 / 12 + 1 = 3 and 24 give 23 / 12 + 1 = 2. An empty
  // category still gets one sheet, since -1 / 12 truncates to 0.
  m_Sheet.ShowPages((count - 1) / CThumbnailSheet::kSlotCount + 1, subPage, kCgPageStep, s);
  for (int slot = 0; slot < CThumbnailSheet::kSlotCount; ++slot) {
    const int n = subPage * CThumbnailSheet::kSlotCount + slot;
    const auto* record = n < count ? config.GetCgViewRecord(category, n) : nullptr;
    const CgSeenCount seen = record ? stepper.Count(*record) : CgSeenCount{};
    m_SeenCount[slot] = seen.seen;
    m_VariantCount[slot] = seen.variants;
    const SlotState state = !record ? SlotState::Parked : seen.seen > 0 ? SlotState::Unlocked : SlotState::Locked;
    m_Sheet.SetSlot(slot, state, record ? record->thumbnail : std::string(), s);
  }
}

void CCgViewScene::_FollowViewer() {
  CApp* app = GetOwner();
  if (!app->m_CgViewReturn) return;
  if (app->m_CgViewCategory == m_Sheet.m_Category &&
      app->m_CgViewIndex == m_Sheet.m_SubPage * CThumbnailSheet::kSlotCount + m_SelectedSlot)
    return;
  _ChangePage(app->m_CgViewCategory);
  // _UpdatePage reads the category from m_Sheet, so the category change has to come first. CG
  // index 30 lies on sheet 30 / 12 = 2.
  _UpdatePage(app->m_CgViewIndex / CThumbnailSheet::kSlotCount);
  app->m_CgViewReturn = false;
}

void CCgViewScene::Update() {
  CApp* app = GetOwner();
  _FollowViewer();
  m_Chrome.UpdateBarAndStrip();
  // The flag is still set here only when the recorded CG is the one already selected, because
  // _FollowViewer clears it after moving the sheet.
  if (app->m_CgViewReturn && app->m_ViewReturnState == 2) m_Sheet.ForgetCursor();
  if (app->IsSceneBusy()) return;
  app->m_ViewReturnState = 0;
  if (_UpdateSheetInput(nullptr)) return;
  const int slot = _ReadSheetButtons();
  if (slot >= 0) _OpenViewer(slot);
}

void CCgViewScene::_OpenViewer(int slot) {
  CApp* app = GetOwner();
  app->m_ViewReturnState = 1;
  app->PlaySystemSound0();
  m_SelectedSlot = slot;
  app->m_CgViewReturn = true;
  app->m_CgViewCategory = m_Sheet.m_Category;
  app->m_CgViewIndex = m_Sheet.m_SubPage * CThumbnailSheet::kSlotCount + slot;
  app->PushScene(Velmora::SCENE_INNER_CG, 30);
}

void CCgViewScene::Draw() {
  const float s = GetMenuScale();
  _DrawSheetScene([&](int slot, float x, float y) {
    if (m_Sheet.GetSlotState(slot) != SlotState::Unlocked) return;
    m_Sheet.DrawNumber(s, m_SeenCount[slot], 453 + x, 470 + x, 213 + y);
    const D3DMATRIX slash = DesignPlacement(488 + x, 219 + y, s);
    m_Slash.DrawTransform(&slash, 0, 0, kOpaque);
    m_Sheet.DrawNumber(s, m_VariantCount[slot], 506 + x, 523 + x, 213 + y);
  });
}
