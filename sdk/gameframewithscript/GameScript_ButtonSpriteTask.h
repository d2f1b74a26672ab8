// A clickable image for the scripts and the layout-file scenes: a button of the game layer drawn
// from one image divided into state cells, with the frame's brightness, scale and rotation and a
// switch that keeps the cursor away from it.
#pragma once

#include "sdk/gamebase/button/Button.h"
#include "sdk/gameframewithscript/GameScript_SpriteTask.h"

namespace VostGameSDK4th::GameFrameWithScript {

// Cells of the five button states, (column, row) each: normal, over, checked, checked and over,
// disabled.
struct SCRIPT_BUTTON_CELLS {
  int cell[5][2];
};

// The kinds Load makes: a plain button that stays checked, checks for a moment or toggles, then
// the same three with the hover pulse.
inline constexpr int kKindStaysChecked = 0, kKindUnchecks = 1, kKindToggles = 2;
inline constexpr int kKindPulseStaysChecked = 3, kKindPulseUnchecks = 4, kKindPulseToggles = 5;

class CGameScript_ButtonSpriteTask : public CGameScript_TaskBase {
 public:
  explicit CGameScript_ButtonSpriteTask(CTexturePool* pool) : m_Pool(pool) {}
  ~CGameScript_ButtonSpriteTask() override;
  CGameScript_ButtonSpriteTask(const CGameScript_ButtonSpriteTask&) = delete;
  CGameScript_ButtonSpriteTask& operator=(const CGameScript_ButtonSpriteTask&) = delete;

  void Update() override;
  void Draw() override;
  void Restore() override;

  // Kinds 0 to 2 make a plain button (stays checked, checks for a moment, toggles), 3 to 5 the
  // same with the hover pulse; any other kind holds the image only and draws nothing. False only
  // when the image cannot be had.
  bool Load(int kind, const std::string& fileName, bool colorKey, int columns, int rows,
            const SCRIPT_BUTTON_CELLS& cells);
  // One cell; (0, 0) without a button.
  SIZE GetSize();
  POINT GetPosition();
  void SetPosition(int x, int y);
  void DrawWithParent(int alpha, const D3DMATRIX& parent);
  // The button (null for a kind outside 0..5), asked directly for hit tests and states.
  GameBase::IButton* GetButton() { return m_Button; }
  int GetKind() const { return m_Kind; }

  bool m_Intersect = false;
  SCRIPT_SPRITE_FORM m_Form;

 private:
  void _Release();

  CTexturePool* m_Pool;
  int m_Kind = 0;
  ITexture* m_Texture = nullptr;
  GameBase::IButton* m_Button = nullptr;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
