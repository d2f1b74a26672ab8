// The common frame of the CG gallery and the replay list: the menu chrome, the sheet and the
// pictures around it, drawn in one order by both.
#pragma once

#include "game/app/GameTask.h"
#include "game/menu/ThumbnailSheet.h"
#include "game/widget/ScenePictureFiles.h"

class CSheetMenuScene : public Velmora::IGameTask {
 public:
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  // The menus' background and frame, the scene's header and the one below it (loaded in this
  // order first), then the sheet's.
  static ScenePictureFiles ScenePictures(const char* header);

  // The category (room) checked and its first sub-page shown.
  void _ChangePage(int category);
  // The sub-page's buttons and slots from the scene's list.
  virtual void _UpdatePage(int subPage) = 0;

  CMenuSceneChrome m_Chrome;
  CThumbnailSheet m_Sheet;

 protected:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  bool _Is43();
  // The chrome with the bar's entry checked, the pictures with the scene's header, the sheet.
  void _CreateSheetScene(int barEntry, const char* header);
  // The slot's extra drawing (per slot, after its number) comes from the scene.
  void _DrawSheetScene(const std::function<void(int slot, float x, float y)>& extra);
  // The input of one frame past the scene-change check: the question, the groups, and GK_NO
  // with the question closed (true: the scene left, after `beforePop`).
  bool _UpdateSheetInput(const std::function<void()>& beforePop);
  // The groups' sounds and page changes; the clicked slot or -1.
  int _ReadSheetButtons();

 private:
  CTextureMulti m_Background, m_Header, m_SecondHeader, m_Bottom43, m_Frame;
};
