/*
 * Hands the cursor to groups of buttons, updates them, and starts, fades out and draws the effects
 * tied to them, through templates that fit both entry types. The cursor reaches buttons only in
 * the open state; the update then reads their enter and over answers to choose the effects, and
 * the second group also counts its opening and closing there. Entries may share one effect object,
 * so effects are compared by pointer. Entries hold raw pointers that are never deleted here, so
 * buttons and effects must outlive them.
 */
#include "game/widget/ButtonManager.h"

#include "game/core/GameConfigSlot.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

namespace {

using VostGameSDK4th::Base::Math::Identity;

constexpr BYTE kEffectsDefault = 1;

// Casting first makes the shift unsigned, so 255 cannot overflow a signed int; 128 gives
// 0x80FFFFFF. Alpha must stay in 0..255, since higher bits are shifted out and 256 would come out
// as 0.
D3DCOLOR EntryColor(int32_t alpha) { return D3DCOLOR(alpha) << 24 | 0xFFFFFF; }

// The cursor reaches the buttons up to the first whose rectangle holds the point; that one
// shields every later button, disabled or not.
template <class Entry>
void DistributeCursor(std::vector<Entry>& entries, bool open, bool click, int x, int y) {
  bool taken = false;
  for (Entry& entry : entries) {
    // Shielded buttons still get a call, with an off-screen point and no click, so they learn that
    // the cursor is not on them. The covering button gets the real point, because taken is set
    // only after its own call.
    if (!open || taken)
      entry.button->UpdateCursor(kOffScreenCursor, kOffScreenCursor, false);
    else
      entry.button->UpdateCursor(x, y, click);
    // Right and bottom edges are exclusive: left 10 and right 20 hold x 10 to 19, so two buttons
    // that touch never both hold a point.
    const RECT hit = entry.button->GetHitRect();
    if (hit.left <= x && x < hit.right && hit.top <= y && y < hit.bottom) taken = true;
  }
}

// One effect kind of the entries: the member that holds it.
template <class Entry>
using EffectOf = CMotionTextureBase* Entry::*;

// The entry whose button was entered shows its effect; every other visible effect of the kind
// that is not the very same object goes out.
template <class Entry>
void ShowEnteredEffect(std::vector<Entry>& entries, size_t entered, EffectOf<Entry> kind) {
  CMotionTextureBase* shown = entries[entered].*kind;
  if (shown) shown->StartIn();
  for (size_t i = 0; i < entries.size(); ++i) {
    CMotionTextureBase* other = entries[i].*kind;
    // Comparing with shown matters when entries share an effect: without it, the effect just
    // started would be sent out again at once. If the entered button has no effect, the others
    // still go out.
    if (i != entered && other && other->IsVisible() && other != shown) other->StartOut();
  }
}

// Each distinct effect object of the kind is updated once, however many entries share it.
template <class Entry>
void UpdateDistinctEffects(std::vector<Entry>& entries, EffectOf<Entry> kind) {
  for (size_t i = 0; i < entries.size(); ++i) {
    CMotionTextureBase* effect = entries[i].*kind;
    if (!effect) continue;
    bool seen = false;
    // Looks for the same pointer in earlier entries. With effects A, B, A the third entry finds A
    // at index 0 and is skipped; otherwise A would advance twice per frame.
    for (size_t j = 0; j < i && !seen; ++j) seen = entries[j].*kind == effect;
    if (!seen) effect->Update();
  }
}

template <class Entry>
void HideVisibleEffects(std::vector<Entry>& entries, EffectOf<Entry> kind) {
  for (Entry& entry : entries)
    if (CMotionTextureBase* effect = entry.*kind; effect && effect->IsVisible()) effect->StartOut();
}

// The per-frame update both groups share; `each` runs per entry after its hover handling and
// answers whether the entry has finished its opening or closing.
template <class Entry, size_t N, class Each>
bool UpdateGroup(std::vector<Entry>& entries, const EffectOf<Entry> (&kinds)[N], Each each) {
  // Starting from true means an empty group counts as finished on its first update.
  bool hovered = false, finished = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    IButton* button = entries[i].button;
    button->Update();
    if (button->IsEnter()) {
      hovered = true;
      for (EffectOf<Entry> kind : kinds) ShowEnteredEffect(entries, i, kind);
    }
    if (button->IsOver()) hovered = true;
    // Called for each entry even after one has answered false, so the step counters of a group
    // advance together.
    if (!each(entries[i])) finished = false;
  }
  // Runs after the button loop, so an effect started in this frame also gets its first update in
  // it.
  for (EffectOf<Entry> kind : kinds) UpdateDistinctEffects(entries, kind);
  if (!hovered)
    for (EffectOf<Entry> kind : kinds) HideVisibleEffects(entries, kind);
  return finished;
}

void RestoreEffect(CMotionTextureBase* effect) {
  if (effect) effect->Restore();
}

}  // namespace

// --- CButtonManager ---

void CButtonManager::AddButton(IButton* button, CMotionTextureBase* effect) {
  m_Buttons.push_back(BUTTON_ENTRY{button, effect, 255});
}

void CButtonManager::UpdateCursor(bool click, int x, int y) {
  DistributeCursor(m_Buttons, m_State == BUTTON_GROUP_OPEN, click, x, y);
}

void CButtonManager::Update() {
  // This group has no timed transition, so the callback just answers true and the result is
  // dropped; m_State is left as it was set.
  static constexpr EffectOf<BUTTON_ENTRY> kKinds[] = {&BUTTON_ENTRY::effect};
  UpdateGroup(m_Buttons, kKinds, [](BUTTON_ENTRY&) { return true; });
}

bool CButtonManager::_IsEffectOn() { return GetMenuConfigInt(GetOwner(), Velmora::CONFIG_CAPTIONS, kEffectsDefault) != 0; }

// Buttons while open, with the entry alphas or one colour's alpha for all.
void CButtonManager::_DrawButtons(const D3DMATRIX& matrix, const D3DCOLOR* color) {
  if (m_State != BUTTON_GROUP_OPEN) return;
  // Only the alpha of the given colour counts, as its other bits are forced to white: 0x80102030
  // draws as 0x80FFFFFF.
  for (BUTTON_ENTRY& entry : m_Buttons)
    entry.button->DrawTransform(color ? *color | 0xFFFFFF : EntryColor(entry.alpha), matrix);
}

// Effects whatever the state, when the switch is on.
void CButtonManager::_DrawEffects(const D3DMATRIX& matrix, const D3DCOLOR* color) {
  if (!_IsEffectOn()) return;
  for (BUTTON_ENTRY& entry : m_Buttons) {
    if (!entry.effect) continue;
    // The shift takes the top byte, so 0x80102030 gives 128. The alpha is written into the effect
    // object, so a shared effect is set again for each entry just before that entry's draw.
    entry.effect->SetAlpha(color ? int(*color >> 24) : entry.alpha);
    entry.effect->DrawTransform(&matrix);
  }
}

// Buttons go first so that the effects lie on top of them.
void CButtonManager::Draw() {
  _DrawButtons(Identity(), nullptr);
  _DrawEffects(Identity(), nullptr);
}

void CButtonManager::DrawTransform(const D3DMATRIX& matrix) { _DrawButtons(matrix, nullptr); }

void CButtonManager::DrawEffectTransform(const D3DMATRIX& matrix) { _DrawEffects(matrix, nullptr); }

void CButtonManager::DrawTransformColor(const D3DMATRIX& matrix, D3DCOLOR color) {
  _DrawButtons(matrix, &color);
  _DrawEffects(matrix, &color);
}

void CButtonManager::Restore() {
  for (BUTTON_ENTRY& entry : m_Buttons) {
    entry.button->Recreate();
    RestoreEffect(entry.effect);
  }
}

// --- CButtonManager2 ---

void CButtonManager2::AddButton(IButton* button, CMotionTextureBase* hoverEffect, CMotionTextureBase* markEffect) {
  m_Buttons.push_back(BUTTON_ENTRY2{button, hoverEffect, markEffect, 0, 255});
}

// Zeroing the counters gives a reversed transition its full length: a Close after 5 opening steps
// still takes 20 updates.
void CButtonManager2::_StartTransition(BUTTON_GROUP_STATE state) {
  m_State = state;
  for (BUTTON_ENTRY2& entry : m_Buttons) entry.transitionSteps = 0;
}

void CButtonManager2::Open() {
  // A repeated call must not restart the counters; an Open during closing passes and turns the
  // group around.
  if (m_State == BUTTON_GROUP_OPENING || m_State == BUTTON_GROUP_OPEN) return;
  _StartTransition(BUTTON_GROUP_OPENING);
}

void CButtonManager2::Close() {
  if (m_State == BUTTON_GROUP_CLOSING || m_State == BUTTON_GROUP_CLOSED) return;
  _StartTransition(BUTTON_GROUP_CLOSING);
}

void CButtonManager2::Clear() {
  m_State = BUTTON_GROUP_CLOSED;
  m_Buttons.clear();
}

void CButtonManager2::UpdateCursor(bool click, int x, int y) {
  DistributeCursor(m_Buttons, m_State == BUTTON_GROUP_OPEN, click, x, y);
}

void CButtonManager2::Update() {
  static constexpr EffectOf<BUTTON_ENTRY2> kKinds[] = {&BUTTON_ENTRY2::hoverEffect, &BUTTON_ENTRY2::markEffect};
  const bool moving = m_State == BUTTON_GROUP_OPENING || m_State == BUTTON_GROUP_CLOSING;
  // Each entry counts its own steps and the group waits for the slowest. Counters go from 0 to 20,
  // so the 20th update ends the transition; an entry added halfway starts at 0 and delays the
  // whole group.
  const bool finished = UpdateGroup(m_Buttons, kKinds, [moving](BUTTON_ENTRY2& entry) {
    if (!moving) return true;
    ++entry.transitionSteps;
    return entry.transitionSteps >= kTransitionSteps;
  });
  if (!finished) return;
  if (m_State == BUTTON_GROUP_OPENING) m_State = BUTTON_GROUP_OPEN;
  if (m_State == BUTTON_GROUP_CLOSING) m_State = BUTTON_GROUP_CLOSED;
}

bool CButtonManager2::_IsEffectOn() { return GetMenuConfigInt(GetOwner(), Velmora::CONFIG_CAPTIONS, kEffectsDefault) != 0; }

void CButtonManager2::Draw() {
  if (!_IsShown()) return;
  for (BUTTON_ENTRY2& entry : m_Buttons) entry.button->DrawTransform(EntryColor(entry.alpha), Identity());
}

void CButtonManager2::DrawTransform(const D3DMATRIX& matrix) {
  if (!_IsShown()) return;
  for (BUTTON_ENTRY2& entry : m_Buttons) entry.button->DrawTransform(0xFFFFFFFF, matrix);
}

void CButtonManager2::DrawEffectTransform(const D3DMATRIX& matrix) {
  if (!_IsEffectOn()) return;
  for (BUTTON_ENTRY2& entry : m_Buttons) {
    if (!entry.button->IsOver()) continue;
    if (entry.hoverEffect) entry.hoverEffect->DrawTransform(&matrix);
    // A mark without a hover effect is not drawn here; DrawMarkTransform draws marks without
    // looking at the hover effect.
    if (entry.markEffect && entry.hoverEffect && entry.hoverEffect->IsPatternEnd())
      entry.markEffect->DrawTransform(&matrix);
  }
}

void CButtonManager2::DrawMarkTransform(const D3DMATRIX& matrix) {
  if (!_IsEffectOn()) return;
  for (BUTTON_ENTRY2& entry : m_Buttons)
    if (entry.markEffect) entry.markEffect->DrawTransform(&matrix);
}

void CButtonManager2::Restore() {
  for (BUTTON_ENTRY2& entry : m_Buttons) {
    entry.button->Recreate();
    if (entry.hoverEffect && entry.markEffect) {
      entry.hoverEffect->Restore();
      entry.markEffect->Restore();
    }
  }
}

void PlaceMenuButton(IButton& button, float x, float y, float s) {
  // Position and size are truncated separately: x 10, width 33 and scale 1.5 give left 15 and
  // right 15 + 49 = 64.
  const int left = ScaleToPixels(x, s), top = ScaleToPixels(y, s);
  button.SetPosition(left, top);
  int width, height;
  button.GetSize(&width, &height);
  button.SetHitRect(left, top, left + ScaleToPixels(float(width), s), top + ScaleToPixels(float(height), s));
}
