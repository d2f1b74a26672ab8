// The column of nine buttons at the right edge of the menu scenes: six switch to another menu
// scene, two ask through the owner's confirmation window whether to return to the title or
// quit, one goes back. While the cursor is on a button its caption slides in on a plate at the
// bottom of the screen.
#pragma once

#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuApp.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/MotionTextureEx.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>

class CMenuBar : public VostGameSDK4th::GameBase::ITask, public CMenuAppLink {
 public:
  static constexpr int kButtonCount = 9;
  // Its pictures, read ahead with every menu scene's.
  static ScenePictureFiles ScenePictures();
  static constexpr int kTitleButton = 6, kQuitButton = 7, kBackButton = 8;

  CMenuBar() : CMenuAppLink(nullptr) {}
  CMenuBar(const CMenuBar&) = delete;
  CMenuBar& operator=(const CMenuBar&) = delete;

  // Builds the pictures, buttons and captions.
  void Initialize() override;
  // Input and the buttons' actions.
  void Update() override;
  // The owner draws the bar through DrawTransform.
  void Draw() override {}
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  void DrawTransform(const D3DMATRIX& matrix);
  // Before a window-type change; Initialize builds everything again.
  void Release();

  CConfirmationWindow* m_Confirm = nullptr;  // the owner scene's
  CButtonManager2 m_Buttons;
  bool m_Leaving = false;  // a button has started a scene change
  bool m_Hovered = false;
  int32_t m_LastChosen = -1;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  void _LoadPictures();
  void _CreateButton(int index, const SIZE& client, float s);
  void _CreateEffects(int index, float s);
  void _AnswerConfirmation();
  void _Act(int index);
  void _UncheckQuestions();

  CTextureMulti m_BarPicture;
  CTextureMulti m_FramePicture;
  CTextureMulti m_LabelPicture;
  CTextureMulti m_BackLabelPicture;
  CTextureMulti m_CaptionPicture;
  CTextureMulti m_BackCaptionPicture;
  CTextureMulti m_PlatePicture;
  VostGameSDK4th::GameBase::CButton3 m_Button[kButtonCount];
  VostGameSDK4th::GameBase::CMotionTextureEx m_Caption[kButtonCount];
  VostGameSDK4th::GameBase::CMotionTextureEx m_Plate[kButtonCount];
};
