/*
 * Builds a group of buttons from a table of layouts, drawn from one shared picture. Load comes
 * before Create, and a second Create replaces the earlier buttons.
 */
#include "game/menu/PlainButtonSet.h"

#include "game/widget/ButtonManager.h"
#include "game/widget/ScenePictureFiles.h"

namespace Velmora {

void CPlainButtonSet::Load(const char* picture) { LoadScenePicture(m_Picture, picture); }

void CPlainButtonSet::Create(std::span<const PlainButtonLayout> layouts, int columns, float s) {
  m_Buttons.clear();
  for (const PlainButtonLayout& layout : layouts) {
    auto button = std::make_unique<VostGameSDK4th::GameBase::CButton>();
    const int c = layout.column;
    // The five pairs are column and state row: column 3 uses cells (3, 0) to (3, 4).
    button->Create(&m_Picture, columns, 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    button->SetAutoUncheck(layout.behaviour == BUTTON_PUSH);
    button->SetEnableCheck(true);
    button->SetEnableUncheck(layout.behaviour == BUTTON_TOGGLE);
    PlaceMenuButton(*button, layout.x, layout.y, s);
    m_Buttons.push_back(std::move(button));
  }
}

void CPlainButtonSet::Release() {
  // The buttons go first, as they were created on m_Picture.
  for (auto& button : m_Buttons) button->Release();
  m_Buttons.clear();
  m_Picture.Release();
}

void SetChecked(VostGameSDK4th::GameBase::IButton& button, bool checked) {
  if (checked) button.Check();
  else button.Uncheck();
}

}  // namespace Velmora
