#include "game/scene/LogoScene.h"

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace Velmora {

namespace {

constexpr int kCellStep = 30;  // the strip shows one more cell each 30 of alpha

// Each logo: fade in, hold, fade out; then a pause (or the end) before the next.
enum LogoStep { FADE_IN, HOLD, FADE_OUT, PAUSE };
struct LogoRow {
  LogoStep step;
  int start, end, steps;
  bool skippable;
};
// Rows for the even states 0-14; the odd state after each steps the counter it set.
constexpr LogoRow kRows[] = {
    {FADE_IN, 0, 255, 60, false}, {HOLD, 0, 0, 120, true},  {FADE_OUT, 255, 0, 60, false}, {PAUSE, 0, 100, 30, false},
    {FADE_IN, 0, 255, 60, false}, {HOLD, 0, 0, 180, true},  {FADE_OUT, 255, 0, 60, false}, {PAUSE, 0, 0, 0, false},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);

}  // namespace

void CLogoScene::Initialize() {
  LoadScenePicture(m_Background, "obj\\b000_000.bmp");
  LoadScenePicture(m_Strip, "obj\\b000_001.bmp");
  LoadScenePicture(m_SecondLogo[0], "obj\\c000_000.bmp");
  LoadScenePicture(m_SecondLogo[1], "obj\\c000_001.bmp");
  LoadScenePicture(m_SecondLogo[2], "obj\\c000_002.bmp");
  LoadScenePicture(m_Band, "obj\\n000_000.bmp");
  m_StripCells = VostGameSDK4th::GameBase::CDivideTexture(&m_Strip, kStripCells, 1);
  m_State = 0;
  m_Cell = 1;
}

bool CLogoScene::_SkipPushed() {
  CApp* app = GetOwner();
  auto& keys = app->GetVirtualKey();
  return (keys.IsPush(GK_OK) || keys.IsPush(GK_NO)) && app->GetConfigData().GlobalData[GLOBAL_LOGOS_SEEN] != 0;
}

void CLogoScene::Update() {
  CApp* app = GetOwner();
  if (app->IsSceneBusy()) return;
  if (m_State == kJumpState) {
    // The fade into the title draws only the background and the band in a 4:3 window: the rest
    // goes before the title's pictures come, so that both scenes' pictures are not held at once.
    _ReleaseUndrawn();
    app->JumpScene(SCENE_TITLE_MENU, VostGameSDK4th::Base::Graphics::Graphics3D::Trans_Fade, 60);
    app->GetConfigData().GlobalData[GLOBAL_LOGOS_SEEN] = 1;
    m_State = kDoneState;
    return;
  }
  if (m_State < 2 * kRowCount) _Step();
}

void CLogoScene::_ReleaseUndrawn() {
  m_Strip.Release();
  for (CScenePicture& picture : m_SecondLogo) picture.Release();
  if (GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS] != 1) m_Band.Release();
}

int CLogoScene::GetHeldPictureCount() {
  int held = 0;
  for (CScenePicture* picture : {&m_Background, &m_Strip, &m_SecondLogo[0], &m_SecondLogo[1], &m_SecondLogo[2], &m_Band})
    held += picture->IsCreated() ? 1 : 0;
  return held;
}

void CLogoScene::_Step() {
  const LogoRow& row = kRows[m_State / 2];
  auto& counter = row.step == FADE_IN || row.step == FADE_OUT ? m_Alpha : m_Hold;
  if (m_State % 2 == 0) {
    counter.Set(row.start, row.end, row.steps);
    if (m_State == 0) m_Cell = 1;
    ++m_State;
    return;
  }
  counter.Increment();
  if (m_State == 1 && m_Cell < kStripCells && m_Alpha.GetValue() >= kCellStep * m_Cell) ++m_Cell;
  if (counter.IsEnd() || (row.skippable && _SkipPushed())) m_State = m_State + 1 == 2 * kRowCount ? kJumpState : m_State + 1;
}

void CLogoScene::Draw() {
  const float s = GetMenuScale();
  CLinearFilterScope linear;
  DrawScenePicture(m_Background, s, 0, 0);
  const int alpha = m_Alpha.GetValue();
  if (m_State <= 5) {
    m_StripCells.DrawTransform(DesignPlacement(0, 282, s), 0, 0, AlphaColor(alpha), m_Cell, 1);
  } else if (m_State >= 8 && m_State <= 13) {
    DrawScenePicture(m_SecondLogo[0], s, 0, 0, alpha);
    DrawScenePicture(m_SecondLogo[1], s, 458, 152, alpha);
    DrawScenePicture(m_SecondLogo[2], s, 106, 203, alpha);
  }
  DrawLowerBand(m_Band, s, GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS]);
}

}  // namespace Velmora
