/*
 * Builds up to three controls and writes their clicks into the configuration: a single toggle, an
 * optional extra-content pair and a CG-variant pair. The pairs are ordinary groups returned by
 * Groups(), so the base class feeds and draws them. The toggle lives in a CButtonManager2 outside
 * that list, which is why the cursor, update and caption steps are overridden to include it. A
 * variant click also reloads the background layer of a running talk manager.
 */
#include "game/menu/ConfigOptionPage.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"

namespace Velmora {

namespace {

// Caption -1 means no caption from the host; the pairs on this page pass their own shared caption
// instead.
const PlainButtonLayout kOptionLayouts[] = {{0, 112, 407, -1, BUTTON_TOGGLE}};
const PlainButtonLayout kExtraLayouts[] = {{0, 792, 637, -1, BUTTON_RADIO}, {1, 912, 637, -1, BUTTON_RADIO}};
// The CG-variant pair moves down by 60 when the extra-content pair is shown above it.
const PlainButtonLayout kVariantLayouts[] = {{0, 793, 623, -1, BUTTON_RADIO}, {1, 912, 623, -1, BUTTON_RADIO}};
constexpr float kVariantShift = 60;

// Background names carrying a variant mark at characters 10..16, and the character that flips it.
constexpr size_t kMarkAt = 10, kMarkLength = 7, kVariantChar = 14;
constexpr int kPreviewBackgroundLayer = 99;

}  // namespace

ScenePictureFiles CConfigOptionPage::Pictures() { return {"obj\\a001_004.bmp"}; }

void CConfigOptionPage::Create() {
  const float s = m_Host.Scale();
  LoadScenePictures({&m_Option.m_Picture}, Pictures());
  m_Option.Create(kOptionLayouts, 1, s);
  if (m_Host.HasExtraContent()) {
    LoadScenePicture(m_ExtraCaptionPicture, "sys_4\\obj\\o000_002.bmp");
    SetCaption(m_ExtraCaption, m_ExtraCaptionPicture, 1, 0, 584, 524, s);
    CreatePageButtons(m_Host, m_Extra, m_ExtraButtons, "sys_4\\obj\\o000_001.bmp", kExtraLayouts, 2, &m_ExtraCaption);
  }
  LoadScenePicture(m_VariantCaptionPicture, "obj\\o000_102.bmp");
  SetCaption(m_VariantCaption, m_VariantCaptionPicture, 1, 0, 584, 524, s);
  // A local copy, because the shared table is const. With the extra pair present, y becomes 623 +
  // 60 = 683.
  PlainButtonLayout variant[2] = {kVariantLayouts[0], kVariantLayouts[1]};
  if (m_Host.HasExtraContent())
    for (PlainButtonLayout& layout : variant) layout.y += kVariantShift;
  CreatePageButtons(m_Host, m_Variant, m_VariantButtons, "obj\\o000_101.bmp", variant, 2, &m_VariantCaption);
  m_OptionToggle.AddButton(&m_Option[0], nullptr, nullptr);
  // The toggle is inverted against its value: 1 is unchecked, anything else is checked.
  // _OptionAndExtraActions writes 0 on check and 1 on uncheck to match.
  SetChecked(m_Option[0], m_Host.Config(CONFIG_START_SCREEN) != 1);
  m_OptionToggle.SetOwner(&m_Host.App());
  m_OptionToggle.m_State = BUTTON_GROUP_OPEN;
}

std::vector<CButtonManager*> CConfigOptionPage::Groups() {
  // Without the extra content Create never fills m_ExtraButtons, so the group is left out here
  // too.
  if (m_Host.HasExtraContent()) return {&m_ExtraButtons, &m_VariantButtons};
  return {&m_VariantButtons};
}

void CConfigOptionPage::Release() {
  ReleasePageButtons(m_Extra, m_ExtraButtons);
  ReleasePageButtons(m_Variant, m_VariantButtons);
  // The toggle holds a pointer to m_Option[0], so it is cleared before the buttons go. The
  // captions likewise point at their pictures and are released ahead of them.
  m_OptionToggle.Clear();
  m_Option.Release();
  m_ExtraCaption.Release();
  m_VariantCaption.Release();
  m_ExtraCaptionPicture.Release();
  m_VariantCaptionPicture.Release();
}

void CConfigOptionPage::UpdateCursor(bool click, POINT cursor) {
  IConfigPage::UpdateCursor(click, cursor);
  m_OptionToggle.UpdateCursor(click, cursor.x, cursor.y);
}

void CConfigOptionPage::UpdateGroups() {
  IConfigPage::UpdateGroups();
  m_OptionToggle.Update();
}

void CConfigOptionPage::DrawCaptions(const D3DMATRIX& scale) {
  m_OptionToggle.DrawMarkTransform(scale);
  m_OptionToggle.DrawTransform(scale);
  IConfigPage::DrawCaptions(scale);
}

void CConfigOptionPage::Act() {
  _OptionAndExtraActions();
  _VariantActions();
}

void CConfigOptionPage::_OptionAndExtraActions() {
  CApp& app = m_Host.App();
  IButton& option = m_Option[0];
  if (option.IsEnter()) app.PlaySystemSound2();
  if (option.IsOnCheck()) {
    app.PlaySystemSound0();
    // Only stored: unlike the two pairs below, the toggle does not call Apply.
    m_Host.Config(CONFIG_START_SCREEN) = 0;
  } else if (option.IsOnUncheck()) {
    app.PlaySystemSound1();
    m_Host.Config(CONFIG_START_SCREEN) = 1;
  }
  if (!m_Host.HasExtraContent()) return;
  for (int k = 0; k < int(m_Extra.size()); ++k) {
    if (!m_Extra[size_t(k)].IsOnCheck()) continue;
    app.PlaySystemSound0();
    m_Host.Config(CONFIG_EXTRA_CONTENT) = k == 0 ? 1 : 0;
    m_Host.Apply(true);
  }
}

void CConfigOptionPage::_VariantActions() {
  CApp& app = m_Host.App();
  for (int k = 0; k < int(m_Variant.size()); ++k) {
    if (!m_Variant[size_t(k)].IsOnCheck()) continue;
    app.PlaySystemSound0();
    m_Host.Config(CONFIG_CG_VARIANT) = k == 0 ? 1 : 0;
    // The first button stores 1 and the second 0. The value is written before the background is
    // touched, so the setting holds even when there is no background to switch.
    _SwitchBackgroundVariant(k == 0);
    m_Host.Apply(true);
  }
}

void CConfigOptionPage::_SwitchBackgroundVariant(bool marked) {
  VostGameSDK4th::GameLibrary::CTalkManager* talk = m_Host.App().m_pTalkManager;
  // Without a talk manager there is no background layer to reload.
  if (!talk) return;
  auto& layers = talk->GetCgManager();
  const auto* record = layers.GetLiveSaveData().Find(kPreviewBackgroundLayer);
  if (!record) return;
  // Name and position are copied out now, so that nothing is read through `record` once the layer
  // has been deleted.
  std::string file = record->m_FileName;
  const int x = record->m_PosX, y = record->m_PosY;
  // Needs at least 17 characters, so that the mark is complete and character 14 exists; substr
  // would throw for a name shorter than 10.
  if (file.size() < kMarkAt + kMarkLength) return;
  const std::string mark = file.substr(kMarkAt, kMarkLength);
  // Matches only names of the variant being left. A background already in the chosen variant, or
  // one without a known mark, is not reloaded.
  const bool matches = marked ? (mark == "019_104" || mark == "037_108") : (mark == "019_004" || mark == "037_008");
  if (!matches) return;
  // Character 14 is the fifth of the mark: with `marked` true, 019_104 becomes 019_004, and with
  // false the reverse.
  file[kVariantChar] = marked ? '0' : '1';
  layers.DeleteImage(kPreviewBackgroundLayer, false);
  layers.LoadImage(kPreviewBackgroundLayer, false, file);
  // The reload starts the layer afresh, so the copied position is set again before the transition
  // is started.
  layers.SetPosition(kPreviewBackgroundLayer, x, y);
  layers.SetBright(kPreviewBackgroundLayer, 256);
  layers.EndInMotion(kPreviewBackgroundLayer);
  talk->StartTrans(0, 0);
}

void CConfigOptionPage::SyncButtons() {
  // The single toggle is created first in Create, so an empty m_Option means the page has no
  // buttons to sync.
  if (m_Option.size() == 0) return;
  auto config = [&](int i) { return m_Host.Config(i); };
  SetChecked(m_Option[0], config(CONFIG_START_SCREEN) != 1);
  if (m_Host.HasExtraContent() && m_Extra.size() == 2) {
    // Extra content counts as on only for exactly 1, while the CG variant below is on for any
    // nonzero value.
    SetChecked(m_Extra[0], config(CONFIG_EXTRA_CONTENT) == 1);
    SetChecked(m_Extra[1], config(CONFIG_EXTRA_CONTENT) != 1);
  }
  SetChecked(m_Variant[0], config(CONFIG_CG_VARIANT) != 0);
  SetChecked(m_Variant[1], config(CONFIG_CG_VARIANT) == 0);
}

}  // namespace Velmora
