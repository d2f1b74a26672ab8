/*
 * Handles nine radio buttons that write three configuration slots, and the key bindings behind the
 * last of those slots. Act turns a newly checked button into a slot value, then has the host apply
 * the configuration and set the checks again, so the checks follow the slots rather than the
 * clicks. SetKeys stands apart from Act because the scene also calls it when defaults or cancel
 * change the key slot.
 */
#include "game/menu/ConfigPlayPage.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"
#include "game/core/GameKey.h"

namespace Velmora {

namespace {

const PlainButtonLayout kPlayLayouts[] = {
    {0, 793, 127, 11, BUTTON_RADIO}, {1, 912, 127, 11, BUTTON_RADIO}, {2, 743, 155, 12, BUTTON_RADIO},
    {3, 853, 155, 12, BUTTON_RADIO}, {4, 959, 155, 12, BUTTON_RADIO}, {5, 793, 183, 12, BUTTON_RADIO},
    {6, 912, 183, 12, BUTTON_RADIO}, {7, 793, 211, 13, BUTTON_RADIO}, {8, 912, 211, 13, BUTTON_RADIO},
};
// The play group: the two skip modes, the right-click actions of kRightClickValues, the two key
// assignments.
enum PlayButton : int {
  kSkipReadOnlyButton = 0,
  kSkipAllButton = 1,
  kFirstRightClickButton = 2,
  kLastRightClickButton = 6,
  kStandardKeysButton = 7,
  kSwappedKeysButton = 8,
};
// Indexed by button minus kFirstRightClickButton, and not in ascending order: button 3 stores 2
// and button 4 stores 1. SyncButtons compares against the same table, so both directions agree.
constexpr int kRightClickValues[5] = {0, 2, 1, 3, 4};

}  // namespace

ScenePictureFiles CConfigPlayPage::Pictures() { return {"obj\\h004_001.bmp"}; }

void CConfigPlayPage::Create() {
  CreatePageButtons(m_Host, m_Play, m_PlayButtons, Pictures()[0], kPlayLayouts, 9);
}

void CConfigPlayPage::Release() {
  ReleasePageButtons(m_Play, m_PlayButtons);
}

void CConfigPlayPage::Act() {
  CApp& app = m_Host.App();
  for (int k = 0; k < int(m_Play.size()); ++k) {
    if (!m_Play[size_t(k)].IsOnCheck()) continue;
    app.PlaySystemSound0();
    if (k <= kSkipAllButton) {
      m_Host.Config(CONFIG_SKIP_READ_ONLY) = k == kSkipReadOnlyButton ? 1 : 0;
    } else if (k <= kLastRightClickButton) {
      m_Host.Config(CONFIG_RIGHT_CLICK) = kRightClickValues[k - kFirstRightClickButton];
    } else {
      m_Host.Config(CONFIG_KEY_SWAP) = k == kSwappedKeysButton ? 1 : 0;
      SetKeys(k == kSwappedKeysButton);
    }
    m_Host.Apply(true);
  }
}

// Both old bindings are removed before either new one is made, since the two actions trade the
// same two keys.
void CConfigPlayPage::SetKeys(bool swapped) {
  CApp& app = m_Host.App();
  auto& keys = app.GetVirtualKey();
  keys.Unbind(GK_OK, &app.m_Keyboard);
  keys.Unbind(GK_NO, &app.m_Keyboard);
  keys.Bind(GK_OK, &app.m_Keyboard, swapped ? VK_RETURN : VK_SPACE);
  keys.Bind(GK_NO, &app.m_Keyboard, swapped ? VK_SPACE : VK_RETURN);
}

void CConfigPlayPage::SyncButtons() {
  // An empty set has nothing to index; the fixed positions below need all nine buttons.
  if (m_Play.size() == 0) return;
  auto config = [&](int i) { return m_Host.Config(i); };
  SetChecked(m_Play[kSkipReadOnlyButton], config(CONFIG_SKIP_READ_ONLY) == 1);
  // Any value other than 1 counts as skip all, so one of the pair is checked whatever the slot
  // holds.
  SetChecked(m_Play[kSkipAllButton], config(CONFIG_SKIP_READ_ONLY) != 1);
  for (int k = kFirstRightClickButton; k <= kLastRightClickButton; ++k)
    SetChecked(m_Play[size_t(k)], config(CONFIG_RIGHT_CLICK) == kRightClickValues[k - kFirstRightClickButton]);
  SetChecked(m_Play[kStandardKeysButton], config(CONFIG_KEY_SWAP) == 0);
  SetChecked(m_Play[kSwappedKeysButton], config(CONFIG_KEY_SWAP) != 0);
}

}  // namespace Velmora
