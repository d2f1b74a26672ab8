// The sliders of the settings screen: window brightness, the message, auto and wait speeds, and
// the four volumes. A value steps by one through its minus and plus buttons, by ten through a
// click on its track, and follows the cursor while its knob is dragged; its number shows beside
// it and its caption lights while the cursor is on its track.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/gamebase/texture/DivideTexture.h"

namespace Velmora {

class CConfigSliderPage : public IConfigPage {
 public:
  static constexpr int kSliders = 8;

  explicit CConfigSliderPage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  std::vector<CButtonManager*> Groups() override { return {&m_StepButtons}; }
  // The minus and plus buttons.
  void Act() override;
  void Restore() override;
  void Release() override;

  // Clicks on the tracks and drags of the knobs; `buttonUnderCursor`: a button of the screen
  // is over or clicked, which a track click leaves alone.
  void UpdateSliders(POINT cursor, bool buttonUnderCursor);
  // The captions' fades a frame on.
  void UpdateCaptions();
  // Fills, tracks, knobs and numbers.
  void DrawSliders();
  // The sliders' captions, over every button's, when the captions are switched on.
  void DrawSliderCaptions(const D3DMATRIX& scale);
  // The window pixel x of slider n's knob.
  int KnobX(int n);

  CPlainButtonSet m_Step;
  CButtonManager m_StepButtons;
  bool m_Dragging = false;
  int m_DragSlider = 0;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;

  void _DrawDigit(int digit, float x, float y);
  // The drag of slider m_DragSlider to the cursor.
  void _Drag(POINT cursor);

  CTextureMulti m_Track, m_Fill, m_Knob, m_DigitPicture;
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
  IConfigPageHost& m_Host;
};

}  // namespace Velmora
