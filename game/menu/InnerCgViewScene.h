// The CG viewer: one CG over the whole screen, stepped through the variants the player has seen
// and on through the following CGs, by click, wheel, the panel's buttons or by itself every 300
// frames; a picture larger than the screen follows the cursor. The panel at the bottom slides
// away and back.
#pragma once

#include "game/app/GameTask.h"
#include "game/menu/CgViewStepper.h"
#include "game/menu/MenuLayout.h"
#include "game/widget/ButtonManager.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamebase/texture/DivideTexture.h"

#include <string>
#include <utility>

enum CG_PANEL_STATE { CG_PANEL_HIDDEN = 0, CG_PANEL_APPEARING = 1, CG_PANEL_SHOWN = 2, CG_PANEL_DISAPPEARING = 3 };

class CInnerCgViewScene : public Velmora::IGameTask {
 public:
  static constexpr int kButtonCount = 6;
  static constexpr int kAutoFrames = 300;
  enum Button { kPrevVariant, kNextVariant, kAuto, kNextCg, kHidePanel, kClose };

  ~CInnerCgViewScene() override;
  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override { m_Buttons.Restore(); }
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  // The file the viewer loads for a variant's picture: the CG variant setting 0 swaps two
  // pictures for their other versions.
  static std::string AdjustedFileName(std::string name, int variantSetting);
  // The picture's offset on screen (x, y) for the cursor in client pixels; s applies twice to
  // the cursor, so below s = 1 a large picture stops short of its edges.
  static std::pair<float, float> ScrollOffset(SIZE picture, POINT cursor, float s);

  CgViewPosition m_Position;
  bool m_Auto = false;
  int m_AutoTimer = 0;
  int m_PanelState = CG_PANEL_SHOWN;
  CButtonManager m_Buttons;
  VostGameSDK4th::GameBase::CButton3 m_Button[kButtonCount];
  VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti m_Picture;
  std::string m_LoadedFile;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  bool _Is43();
  // The position from the application, a step, back to the application, the picture loaded.
  template <class Step>
  void _Change(Step step);
  void _LimitVariantButtons(const CCgViewStepper& stepper);
  void _LoadImage();
  void _ShowPanel();
  void _HidePanel();
  void _UpdatePanel();
  void _ReadButtons();
  void _DrawPanel(float s);

  CTextureMulti m_Panel, m_Bottom43, m_ButtonBase, m_Icons, m_LabelPicture, m_DigitPicture;
  VostGameSDK4th::GameBase::CFadeMotionTexture m_Labels[kButtonCount];
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
  VostGameSDK4th::Base::Math::CQuadraticCounter m_Slide;
  VostGameSDK4th::Base::Math::CLinearCounter m_Fade;
};
