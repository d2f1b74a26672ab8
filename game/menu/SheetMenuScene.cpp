/*
 * Builds, reads and draws the screen shared by the thumbnail menus. A derived scene calls
 * _CreateSheetScene and then _ChangePage, which selects the category and lets the scene's own
 * _UpdatePage fill the slots. In each frame _UpdateSheetInput has to come before
 * _ReadSheetButtons, because it feeds the cursor to the buttons that the second one reads.
 */
#include "game/menu/SheetMenuScene.h"

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "sdk/gamebase/texture/TextureFilter.h"

namespace {


}  // namespace

bool CSheetMenuScene::_Is43() { return GetOwner()->GetConfigData().ConfigData[Velmora::CONFIG_ASPECT_CLASS] == 1; }

ScenePictureFiles CSheetMenuScene::ScenePictures(const char* header) {
  ScenePictureFiles files{kMenuBackgroundPicture, kMenuFramePicture, header, "obj\\f002_001.bmp"};
  const ScenePictureFiles sheet = CThumbnailSheet::ScenePictures();
  files.insert(files.end(), sheet.begin(), sheet.end());
  return files;
}

void CSheetMenuScene::_CreateSheetScene(int barEntry, const char* header) {
  const float s = GetMenuScale();
  m_Chrome.Create(GetOwner(), barEntry, s);
  // The list names more pictures than the four targets here; the sheet's part of it is loaded by
  // m_Sheet.Create.
  LoadScenePictures({&m_Background, &m_Frame, &m_Header, &m_SecondHeader}, ScenePictures(header));
  if (_Is43()) LoadScenePicture(m_Bottom43, "obj\\n000_000.bmp");
  m_Sheet.Create(GetOwner(), s);
}

bool CSheetMenuScene::_UpdateSheetInput(const std::function<void()>& beforePop) {
  Velmora::CApp* app = GetOwner();
  auto& keys = app->GetVirtualKey();
  const bool click = keys.IsPush(GK_OK);
  const POINT cursor = app->GetMouse().GetPos();
  m_Chrome.UpdateConfirm(click, cursor);
  // The question is updated first, so the sheet goes by this frame's state of it and not the last
  // one's.
  m_Sheet.UpdateButtons(click, cursor, m_Chrome.IsConfirmClosed());
  if (!keys.IsPush(GK_NO) || !m_Chrome.IsConfirmClosed()) return false;
  app->PlaySystemSound1();
  if (beforePop) beforePop();
  app->PopScene();
  // True tells the scene to handle no buttons this frame, since it has just been popped.
  return true;
}

void CSheetMenuScene::_ChangePage(int category) {
  m_Sheet.SelectCategory(category);
  _UpdatePage(0);
}

int CSheetMenuScene::_ReadSheetButtons() {
  return m_Sheet.ReadButtons(
      GetOwner(), [this](int category) { _ChangePage(category); }, [this](int page) { _UpdatePage(page); });
}

void CSheetMenuScene::_DrawSheetScene(const std::function<void(int slot, float x, float y)>& extra) {
  const float s = GetMenuScale();
  VostGameSDK4th::GameBase::SetCurrentTextureFilter(2, 2);
  const D3DMATRIX origin = DesignPlacement(0, 0, s);
  m_Background.DrawTransform(&origin, 0, 0, kOpaque);
  m_Frame.DrawTransform(&origin, 0, 0, kOpaque);
  m_Chrome.m_Strip.Draw();
  m_Sheet.DrawTitle(s);
  if (_Is43()) {
    const D3DMATRIX bottom = DesignPlacement(0, 720, s);
    m_Bottom43.DrawTransform(&bottom, 0, 0, kOpaque);
  }
  m_Header.DrawTransform(&origin, 0, 0, kOpaque);
  const D3DMATRIX second = DesignPlacement(0, 105, s);
  m_SecondHeader.DrawTransform(&second, 0, 0, kOpaque);
  // Numbers run on through the sub-pages: the first slot of sub-page 2 shows 2 * kSlotCount + 1.
  m_Sheet.DrawSlots(s, m_Sheet.m_SubPage * CThumbnailSheet::kSlotCount + 1, extra);
  m_Sheet.DrawGroups(s);
  m_Chrome.DrawBarAndConfirm(s);
  // Changed back so that whatever draws next does not inherit the menu's filter.
  VostGameSDK4th::GameBase::SetCurrentTextureFilter(1, 1);
}

void CSheetMenuScene::Restore() {
  m_Sheet.Restore();
  m_Chrome.Restore();
}
