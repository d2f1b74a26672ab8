// The settings screen's plain buttons: each drawn from one column of its picture, five state rows.
#pragma once

#include "sdk/gamebase/button/Button.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>
#include <span>
#include <vector>

namespace Velmora {

enum ButtonBehaviour { BUTTON_PUSH, BUTTON_RADIO, BUTTON_TOGGLE };

// One plain button of a picture seen as columns x 5 state rows: its column, design position,
// caption index (-1 none) and behaviour.
struct PlainButtonLayout {
  int column;
  float x, y;
  int caption;
  ButtonBehaviour behaviour;
};

// A group of plain buttons sharing one picture.
class CPlainButtonSet {
 public:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  void Load(const char* picture);
  void Create(std::span<const PlainButtonLayout> layouts, int columns, float s);
  void Release();
  VostGameSDK4th::GameBase::CButton& operator[](size_t i) { return *m_Buttons[i]; }
  size_t size() const { return m_Buttons.size(); }

  CTextureMulti m_Picture;
  std::vector<std::unique_ptr<VostGameSDK4th::GameBase::CButton>> m_Buttons;
};

// Check or uncheck; either ends a disabled state.
void SetChecked(VostGameSDK4th::GameBase::IButton& button, bool checked);

}  // namespace Velmora
