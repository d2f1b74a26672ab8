/*
 * Drives a slash sequence frame by frame and gives its steps their tools: sound, shake, wipe, zoom
 * and a table of slash pictures. Update moves the parts, then counts down a wait or runs steps,
 * then ages the flash and the shake. Draw fits the fixed drawing area to the screen and paints
 * plain white during a flash, otherwise the parts. The derived sequence supplies the steps, the
 * sprites and the counters that the helpers advance.
 */
#include "sdk/gamelibrary/cg/ZangekiBase.h"

#include "sdk/base/math/SinTable.h"
#include "sdk/gamelibrary/cg/SparkTexture.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <algorithm>
#include <climits>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;
using Base::Math::CLinearCounter;
using Base::Math::CSinTable;
using GameBase::CSpriteTexture;

namespace {

constexpr int kWipeSteps = 10;

struct SlashImage {
  const char* file;
  int direction;
};

constexpr SlashImage kSlashImages[] = {
    {"zan\\zan000-000.bmp", 0}, {"zan\\zan000-001.bmp", 0}, {"zan\\zan000-002.bmp", 0}, {"zan\\zan000-003.bmp", 0},
    {"zan\\zan000-004.bmp", 1}, {"zan\\zan000-005.bmp", 1}, {"zan\\zan000-006.bmp", 0}, {"zan\\zan000-007.bmp", 0},
    {"zan\\zan000-008.bmp", 2}, {"zan\\zan000-009.bmp", 3}, {"zan\\zan004-000.bmp", 2}, {"zan\\zan004-001.bmp", 3},
};

// Start and end of c0 by wipe direction.
constexpr int kWipeRange[4][2] = {{0, 600}, {600, 0}, {0, 800}, {800, 0}};

}  // namespace

// Both sound helpers use their channel without a null test, so a factory has to return an object
// on each call.
CZangekiBase::CZangekiBase(CConfigData* config, const SoundFactory& makeSound) : m_Config(config) {
  for (auto& sound : m_Sound) sound = makeSound ? makeSound() : std::make_unique<Base::Sound::CSoundEx>();
}

void CZangekiBase::Update() {
  UpdateParts();
  // A wait of 6 left by a step takes the next six updates; the following step runs on the seventh.
  if (m_WaitFrames > 0)
    --m_WaitFrames;
  else
    Step();
  // Counted after the step: a flash of 4 set in this update is 3 when drawn, which makes three
  // white frames.
  if (m_FlashFrames > 0) --m_FlashFrames;
  _UpdateShake();
}

void CZangekiBase::Draw() {
  m_Placement = GetScreenPlacement();
  if (m_FlashFrames > 0) {
    _FillScreen(0xFFFFFFFF);
    return;
  }
  DrawParts();
}

void CZangekiBase::Step() {
  // A step that returns true must have changed m_Step, or this loop would repeat it without end.
  while (m_Step != 0 && _StepOnce()) {
  }
}

bool CZangekiBase::_OpenSound(int channel, const char* fileName) { return m_Sound[channel]->Open(fileName); }

void CZangekiBase::_PlaySound(int channel, int percent) {
  const int volume = m_Config ? m_Config->ConfigData[CONFIG_SE_VOLUME] : 100;
  Base::Sound::CSoundEx& sound = *m_Sound[channel];
  // The division drops the fraction before the times 10: 50 percent at a setting of 75 gives 37,
  // so 370.
  sound.SetVolumeLinear(percent * volume / 100 * 10);
  sound.SetPan(0);
  sound.Play(false, 0.0);
}

void CZangekiBase::_StartShake(int mode) {
  m_ShakeMode = mode;
  m_ShakeOffsetX = m_ShakeOffsetY = 0;
  m_ShakeCount = 0;
  _UpdateShake();
}

void CZangekiBase::_StopShake() {
  m_ShakeMode = 0;
  m_ShakeOffsetX = m_ShakeOffsetY = 0;
  m_ShakeCount = 0;
}

void CZangekiBase::_UpdateShake() {
  // The sine index repeats every 8 frames, so the count is taken modulo 8 for it.
  const int n = m_ShakeCount;
  switch (m_ShakeMode) {
    case 1: {
      // The swing is 29 for counts 0 and 1, 20 at count 10 and 0 from 30 on, so this mode dies out
      // by itself. Mode 2 keeps its 20 until the shake is changed or stopped.
      const int amplitude = std::max(30 - std::max(n, 1), 0);
      m_ShakeOffsetX = (CSinTable::Sin(((n + 3) & 7) * 64) * amplitude) >> 16;
      break;
    }
    case 2: m_ShakeOffsetX = (CSinTable::Sin(((n + 2) & 7) * 64) * 20) >> 16; break;
    default: return;
  }
  if (m_ShakeCount < INT_MAX) ++m_ShakeCount;
  m_ShakeOffsetY = 0;
}

GameBase::SPRITE_PLACEMENT CZangekiBase::GetScreenPlacement() const {
  if (!m_Config || m_Config->m_ScreenWidth <= 0 || m_Config->m_ScreenHeight <= 0) return {};
  const float width = float(m_Config->m_ScreenWidth), height = float(m_Config->m_ScreenHeight);
  // The larger ratio covers the whole screen and crops the rest evenly. An 800x600 area on
  // 1280x720 gives max(1.6, 1.2) = 1.6 and a top offset of (720 - 960) / 2 = -120.
  const float scale = std::max(width / float(kAreaWidth), height / float(kAreaHeight));
  return {scale, (width - float(kAreaWidth) * scale) / 2.0f, (height - float(kAreaHeight) * scale) / 2.0f};
}

void CZangekiBase::_FillScreen(D3DCOLOR color) {
  G3D::DrawFillRect(G3D::CD3DDeviceReference::GetDevice(), color,
                    m_Placement.Place(0.0f, 0.0f, float(kAreaWidth), float(kAreaHeight)));
}

void CZangekiBase::UpdateParts() {
  // These offsets date from the previous update, so a shake reaches the parts one update after its
  // step.
  for (CSpriteTexture* sprite : _Sprites()) {
    sprite->m_OffsetX = m_ShakeOffsetX;
    sprite->m_OffsetY = m_ShakeOffsetY;
  }
  if (CSparkTexture* spark = _Spark()) {
    spark->m_OffsetX = m_ShakeOffsetX;
    spark->m_OffsetY = m_ShakeOffsetY;
  }
  _ForEachPart(&GameBase::ITask::Update);
}

void CZangekiBase::RestoreParts() { _ForEachPart(&GameBase::ITask::Restore); }
void CZangekiBase::SuspendParts() { _ForEachPart(&GameBase::ITask::Suspend); }
void CZangekiBase::ResumeParts() { _ForEachPart(&GameBase::ITask::Resume); }

void CZangekiBase::_ForEachPart(void (GameBase::ITask::*operation)()) {
  for (CSpriteTexture* sprite : _Sprites()) (sprite->*operation)();
  if (CSparkTexture* spark = _Spark()) (spark->*operation)();
}

void CZangekiBase::_SetWipe(CLinearCounter& c0, int direction) {
  // The direction is not checked and has to be 0..3.
  c0.Set(kWipeRange[direction][0], kWipeRange[direction][1], kWipeSteps);
}

bool CZangekiBase::_Wipe(CSpriteTexture& sprite, int direction, CLinearCounter& c0) {
  c0.Increment();
  const int v = c0.GetValue();
  RECT rect{0, 0, kAreaWidth, kAreaHeight};
  switch (direction) {
    case 0: rect.bottom = v; break;
    case 1: rect.top = v; break;
    case 2: rect.right = v; break;
    default: rect.left = v; break;
  }
  // Equal source and target rectangles uncover the picture in place without stretching it;
  // direction 0 does so from the top down, 3 from the right edge leftwards.
  sprite.SetDestRect(rect.left, rect.top, rect.right, rect.bottom);
  sprite.SetSrcRect(rect.left, rect.top, rect.right, rect.bottom);
  return c0.IsEnd();
}

bool CZangekiBase::_Zoom(CSpriteTexture& sprite, CLinearCounter& c0, CLinearCounter& c1, CLinearCounter* c2,
                         int bottomBase, bool bottomFollows) {
  c0.Increment();
  c1.Increment();
  if (c2) c2->Increment();
  const int bottom = bottomBase + (bottomFollows ? c1.GetValue() : 0);
  sprite.SetDestRect(-c0.GetValue(), -c1.GetValue(), c0.GetValue() + kAreaWidth, bottom);
  if (c2) sprite.SetAlpha(c2->GetValue());
  // Only c0 is tested, so c1 and c2 need the same number of steps to arrive with it.
  return c0.IsEnd();
}

void CZangekiBase::_LoadSlashImage(CSpriteTexture& sprite, int index, int* direction, CLinearCounter& c0) {
  // An index outside the table leaves the sprite, direction and counter as they were.
  if (index < 0 || index >= int(std::size(kSlashImages))) return;
  sprite.Load(kSlashImages[index].file);
  sprite.SetPosition(0, 0);
  sprite.m_Alpha = 255;
  *direction = kSlashImages[index].direction;
  _SetWipe(c0, *direction);
}

}  // namespace VostGameSDK4th::GameLibrary
