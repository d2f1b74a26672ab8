/*
 * Holds what the settings pages share: configuration access through the host, the default frame
 * steps over a page's groups, and helpers that build and tear down a button group. Groups keep
 * pointers to buttons and captions they do not own, so a page has to keep its button set and
 * captions alive until the group is emptied.
 */
#include "game/menu/ConfigPage.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

namespace Velmora {

namespace {
constexpr int kSettingsGuardFrames = 30;
constexpr int kCaptionFrames = 15;
}  // namespace

// Returns a reference into the live configuration, so pages assign through it directly. The index
// is not range-checked.
int& IConfigPageHost::Config(int index) { return App().GetConfigData().ConfigData[size_t(index)]; }

bool IConfigPageHost::HasExtraContent() {
  return (App().GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] & CONTENT_EXTRA) != 0;
}

void IConfigPageHost::GuardInput() {
  App().m_Mouse.SetGuardFrame(kSettingsGuardFrames);
  App().m_Keyboard.SetGuardFrame(kSettingsGuardFrames);
}

void IConfigPageHost::DrawPicture(VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& picture, float x, float y,
                                  float sx, float sy) {
  using namespace VostGameSDK4th::Base::Math;
  const float s = Scale();
  // Scales about the picture's corner, then moves it. sx and sy do not affect the position: with s
  // 1.5, sx 2 and x 100 the width triples and the left edge is at 150.
  const D3DMATRIX placed = MatrixProduct(Scaling(s * sx, s * sy), Translation(x * s, y * s));
  picture.DrawTransform(&placed, 0, 0, kConfigPictureColour);
}

void IConfigPage::UpdateCursor(bool click, POINT cursor) {
  for (CButtonManager* group : Groups()) group->UpdateCursor(click, cursor.x, cursor.y);
}

void IConfigPage::UpdateGroups() {
  for (CButtonManager* group : Groups()) group->Update();
}

void IConfigPage::DrawButtons(const D3DMATRIX& scale) {
  for (CButtonManager* group : Groups()) group->DrawTransform(scale);
}

void IConfigPage::DrawCaptions(const D3DMATRIX& scale) {
  for (CButtonManager* group : Groups()) group->DrawEffectTransform(scale);
}

void CreatePageButtons(IConfigPageHost& host, CPlainButtonSet& set, CButtonManager& group, const std::string& picture,
                       std::span<const PlainButtonLayout> layouts, int columns, CMotionTextureBase* shared) {
  set.Load(picture.c_str());
  set.Create(layouts, columns, host.Scale());
  // A layout caption of 0 or more picks one of the host's captions; a negative one falls back to
  // `shared`, which may be null.
  for (size_t i = 0; i < set.size(); ++i)
    group.AddButton(&set[i], layouts[i].caption >= 0 ? &host.Caption(layouts[i].caption) : shared);
  group.SetOwner(&host.App());
  group.m_State = BUTTON_GROUP_OPEN;
}

void ReleasePageButtons(CPlainButtonSet& set, CButtonManager& group) {
  // The group is emptied first because it points at the buttons that are released next.
  EmptyPageGroup(group);
  set.Release();
}

void EmptyPageGroup(CButtonManager& group) {
  group.m_Buttons.clear();
  group.m_State = BUTTON_GROUP_CLOSED;
}

void SetCaption(VostGameSDK4th::GameBase::CFadeMotionTexture& caption,
                VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& picture, int cells, int cell, float x, float y,
                float s) {
  caption.SetTexture(&picture);
  const SIZE size = picture.GetSize();
  // A picture 300 wide with 3 cells gives w = 100, so cell 1 covers 100 to 200. With cells 0 the
  // full width is used, avoiding a division by zero.
  const LONG w = cells > 0 ? size.cx / cells : size.cx;
  caption.SetSrcRect(RECT{w * cell, 0, w * (cell + 1), size.cy});
  caption.SetAlpha(255);
  caption.SetFrame(kCaptionFrames);
  caption.SetPosition(ScaleToPixels(x, s), ScaleToPixels(y, s));
}

}  // namespace Velmora
