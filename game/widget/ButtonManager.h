// Button groups: the image buttons of one screen fed the cursor, updated, hit-tested and drawn
// in one call each, every button with optional effect pictures shown while the cursor is on it.
// A group owns neither its buttons nor its effects. CButtonManager has one effect per button;
// CButtonManager2 a hover and a mark effect and a timed opening and closing of the group.
#pragma once

#include "game/widget/MenuApp.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/MotionTextureBase.h"
#include "sdk/gamebase/task/Task.h"

#include <cstdint>
#include <vector>

using VostGameSDK4th::GameBase::CMotionTextureBase;
using VostGameSDK4th::GameBase::IButton;

enum BUTTON_GROUP_STATE : int32_t {
  BUTTON_GROUP_CLOSED = 0,
  BUTTON_GROUP_OPENING = 1,
  BUTTON_GROUP_OPEN = 2,
  BUTTON_GROUP_CLOSING = 3,
};

struct BUTTON_ENTRY {
  IButton* button;
  CMotionTextureBase* effect;  // may be null
  int32_t alpha;               // 0..255, applied by Draw
};

struct BUTTON_ENTRY2 {
  IButton* button;
  CMotionTextureBase* hoverEffect;  // may be null
  CMotionTextureBase* markEffect;   // may be null
  int32_t transitionSteps;          // updates counted since the last Open or Close
  int32_t alpha;
};

// A created button placed at design (x, y) x s, its hit rectangle its size x s from there,
// every value truncated toward zero.
void PlaceMenuButton(IButton& button, float x, float y, float s);

class CButtonManager : public VostGameSDK4th::GameBase::ITask, public CMenuAppLink {
 public:
  CButtonManager() : CMenuAppLink(nullptr) {}

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  // After a device reset: every button made again, every effect restored.
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  void AddButton(IButton* button, CMotionTextureBase* effect);
  // Only the buttons up to the first whose rectangle holds the point see it (none while closed).
  void UpdateCursor(bool click, int x, int y);
  void DrawTransform(const D3DMATRIX& matrix);
  void DrawEffectTransform(const D3DMATRIX& matrix);
  // The colour's alpha in place of the entries' alpha, for buttons and effects alike.
  void DrawTransformColor(const D3DMATRIX& matrix, D3DCOLOR color);

  std::vector<BUTTON_ENTRY> m_Buttons;
  int32_t m_State = BUTTON_GROUP_CLOSED;  // the owner writes 2 (open) or 0

 private:
  bool _IsEffectOn();
  void _DrawButtons(const D3DMATRIX& matrix, const D3DCOLOR* color);
  void _DrawEffects(const D3DMATRIX& matrix, const D3DCOLOR* color);
};

class CButtonManager2 : public VostGameSDK4th::GameBase::ITask, public CMenuAppLink {
 public:
  static constexpr int kTransitionSteps = 20;

  CButtonManager2() : CMenuAppLink(nullptr) {}

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  void AddButton(IButton* button, CMotionTextureBase* hoverEffect, CMotionTextureBase* markEffect);
  // Accepted for the callers that share a texture; the group keeps no texture of its own.
  void SetSharedTexture(int, int) {}
  void Open();
  void Close();
  // Closed and empty; the buttons and effects themselves are untouched.
  void Clear();
  void Uncheck(int index) { m_Buttons[index].button->Uncheck(); }
  void Disable(int index) { m_Buttons[index].button->Disable(); }
  bool IsEnter(int index) { return m_Buttons[index].button->IsEnter(); }
  bool IsOnCheck(int index) { return m_Buttons[index].button->IsOnCheck(); }
  void UpdateCursor(bool click, int x, int y);
  // Buttons fully opaque under the matrix while opening, open or closing.
  void DrawTransform(const D3DMATRIX& matrix);
  // The hover effect of each button under the cursor, then its mark once the hover has shown.
  void DrawEffectTransform(const D3DMATRIX& matrix);
  // Every mark effect, whatever the state.
  void DrawMarkTransform(const D3DMATRIX& matrix);

  std::vector<BUTTON_ENTRY2> m_Buttons;
  int32_t m_State = BUTTON_GROUP_CLOSED;

 private:
  bool _IsEffectOn();
  bool _IsShown() { return m_State != BUTTON_GROUP_CLOSED; }
  void _StartTransition(BUTTON_GROUP_STATE state);
};
