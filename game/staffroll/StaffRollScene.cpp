/*
 * Plays the staff roll: a logo lit by flames, then credit phases whose rows light up, burn out and
 * fade, beside pictures that crossfade on their own clock. Initialize loads the pictures, starts
 * the music and resets the state; after that, Update advances four things in turn: the end check,
 * the overall fade state, the pictures and the current phase. Phase 0 is the logo, phases 1 to 11
 * are credits, and each builds its objects in one update before it runs. Draw only reads the
 * counters that Update has moved. When the closing fade is over, the scene hands control back to
 * the story through its owner.
 */
#include "game/staffroll/StaffRollScene.h"

#include "game/core/GameConfigSlot.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuApp.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"

#include <cstdio>

namespace {

using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::Base::Math::ScalingAbout;
using VostGameSDK4th::GameBase::SetCurrentTextureFilter;
using VostGameSDK4th::Base::Math::Translation;

constexpr float kStaffRollDesignWidth = 1280.0f;
constexpr int kFadeFrames = 120;
// The pictures share 6000 frames evenly, so changing their number changes the pace as well.
constexpr int kSwitchFrames = 6000 / CGameStaffRollScene::kPictureCount;
constexpr int kMusicFadeMs = 2000;
constexpr float kPictureX = 627.0f;
constexpr float kSecondFrameY = 720.0f;
constexpr float kLogoY = 110.0f;
constexpr float kLogoFlameInset = 70.0f, kLogoFlameY = 430.0f;
constexpr int kLogoEmitters = 20, kLogoIgnitionFrames = 90;
constexpr int kLogoSlideX = -50;
constexpr float kLogoFlameScale = 1.5f;
constexpr float kRowX = 133.0f;
constexpr int kRowFadeFrames = 50, kRowHoldFrames = 140, kRowFadeOutFrames = 60;
constexpr int kMiddleOut = 4, kMiddleOutStop = 9;
constexpr int kFirstCreditPhase = 1, kLastCreditPhase = 11;
constexpr int kFirstSheet = 40;  // credit phase p shows sheet 40 + p

// The lines' y by screen-size index and column, in back-buffer pixels.
constexpr float kLineY[3][8] = {
    {160, 205, 250, 295, 340, 385, 430, 475},
    {155, 200, 245, 290, 335, 380, 425, 470},
    {150, 195, 240, 285, 330, 375, 420, 465},
};
// A column that stands for y 163 on every screen size.
constexpr int kFixedColumn = -1;
constexpr float kFixedLineY = 163.0f;

// One credit row: its phase, where its sheet row is drawn, its flame modes, and its line.
struct CreditRowLayout {
  int phase;
  // In design units, scaled to the window when drawn; x0 and x1 below are back-buffer pixels and
  // are used as they stand.
  float y;
  int startMode, stopMode;
  float x0, x1;
  int column;
  int emitters, ignitionFrames;
};

// Order matters within a phase: the first entry is lit first and shows cell 0 of the phase's
// sheet, the next shows cell 1, and so on. Each phase from 1 to 11 needs at least one entry,
// because _UpdateRows never reports an empty phase as finished. Start and stop modes need not
// match: 2 with 8 lights first to last and goes out last to first.
constexpr CreditRowLayout kCreditRows[] = {
    {1, 253, 2, 7, 175, 486, 2, 32, 65},
    {2, 163, 2, 7, 290, 380, kFixedColumn, 16, 40},
    {2, 208, 2, 7, 173, 505, 1, 32, 65},
    {2, 253, 2, 7, 173, 522, 2, 32, 65},
    {2, 298, 2, 7, 173, 505, 3, 32, 65},
    {2, 343, 2, 7, 173, 472, 4, 32, 65},
    {2, 388, 2, 7, 173, 522, 5, 32, 65},
    {2, 433, 2, 7, 173, 490, 6, 32, 65},
    {2, 478, 2, 7, 173, 522, 7, 32, 65},
    {3, 163, 3, 8, 173, 522, 0, 32, 65},
    {3, 208, 3, 8, 173, 508, 1, 32, 65},
    {3, 253, 3, 8, 173, 490, 2, 32, 65},
    {3, 298, 3, 8, 173, 508, 3, 32, 65},
    {3, 343, 3, 8, 173, 508, 4, 32, 65},
    {4, 163, 2, 7, 173, 525, 0, 32, 65},
    {4, 208, 3, 8, 173, 562, 1, 32, 65},
    {4, 253, 2, 7, 173, 490, 2, 32, 65},
    {4, 298, 3, 8, 173, 515, 3, 32, 65},
    {5, 163, 2, 8, 296, 388, 0, 16, 40},
    {5, 253, 2, 8, 173, 500, 2, 32, 65},
    {5, 298, 2, 8, 410, 490, 3, 16, 65},
    {5, 343, 2, 8, 410, 525, 4, 16, 65},
    {5, 433, 2, 8, 173, 525, 6, 32, 65},
    {6, 163, 3, 7, 173, 526, 0, 32, 65},
    {6, 253, 3, 7, 173, 550, 2, 32, 65},
    {6, 343, 3, 7, 173, 525, 4, 32, 65},
    {6, 388, 3, 7, 410, 525, 5, 16, 40},
    {6, 433, 3, 7, 410, 505, 6, 16, 40},
    {6, 478, 3, 7, 410, 470, 7, 16, 40},
    {7, 163, 2, 7, 320, 550, 0, 20, 40},
    {7, 208, 2, 7, 350, 550, 1, 20, 40},
    {7, 253, 2, 7, 350, 550, 2, 20, 40},
    {7, 298, 2, 7, 410, 530, 3, 16, 40},
    {7, 343, 2, 7, 410, 475, 4, 16, 40},
    {7, 388, 2, 7, 410, 475, 5, 16, 40},
    {7, 433, 2, 7, 410, 475, 6, 16, 40},
    {8, 163, 3, 8, 170, 540, 0, 32, 65},
    {8, 253, 2, 7, 170, 555, 2, 32, 65},
    {8, 343, 3, 8, 170, 545, 4, 32, 65},
    {8, 388, 2, 7, 410, 565, 5, 16, 65},
    {8, 433, 3, 8, 410, 545, 6, 16, 65},
    {9, 163, 5, 6, 173, 510, 0, 32, 65},
    {9, 253, 5, 6, 173, 510, 2, 32, 65},
    {9, 343, 5, 6, 173, 480, 4, 32, 65},
    {9, 433, 5, 6, 173, 480, 6, 32, 65},
    {10, 163, 2, 7, 173, 550, 0, 32, 65},
    {10, 253, 3, 8, 173, 545, 2, 32, 65},
    {10, 343, 2, 7, 173, 510, 4, 32, 65},
    {11, 163, 1, 7, 173, 545, 0, 32, 65},
    {11, 253, 1, 8, 173, 520, 2, 32, 65},
};

// Credit row steps (see _UpdateRow).
enum RowStep {
  // A row rests here until _CreateRows (for the first row) or the row above sets ROW_START.
  ROW_WAITING = 0,
  ROW_START = 1,
  ROW_IGNITING = 2,
  ROW_LIT = 3,
  ROW_FADING_IN = 4,
  ROW_GOING_OUT = 5,
  ROW_WAITING_FOR_LAST = 6,
  ROW_HOLDING = 7,
  ROW_FADING_OUT = 8,
  ROW_DONE = 9,
};

// Client widths from 1280 up take index 0, from 1024 up 1, the rest 2.
int ScreenSizeIndex(int clientWidth) { return clientWidth >= 1280 ? 0 : clientWidth >= 1024 ? 1 : 2; }

// White, black and opaque grey of a level 0-255.
D3DCOLOR Alpha(int a) { return D3DCOLOR(a & 0xFF) << 24 | 0xFFFFFF; }
D3DCOLOR Black(int a) { return D3DCOLOR(a & 0xFF) << 24; }
// The multiplication copies the level into red, green and blue: 128 gives 0xFF808080.
D3DCOLOR Grey(int a) { return D3DCOLOR(a & 0xFF) * 0x010101u | 0xFF000000u; }

// Steps the counter; true once it has ended.
bool Step(VostGameSDK4th::Base::Math::CLinearCounter& counter) {
  counter.Increment();
  return counter.IsEnd();
}

}  // namespace

// Takes over the caller's sound object, or makes a new one when given null, so m_Music can be used
// without a null check from here on.
CGameStaffRollScene::CGameStaffRollScene(int ending, IStorySceneHost* owner, std::unique_ptr<CSoundEx> music)
    : mediator<IStorySceneHost>(owner),
      m_Ending(ending),
      m_Pictures(new CTextureMulti[kPictureCount]),
      m_Music(music ? std::move(music) : std::make_unique<CSoundEx>()) {}

CGameStaffRollScene::~CGameStaffRollScene() {
  _ReleaseRows();
  m_LogoLine.Release();
  m_Logo.Release();
  for (int i = 0; i < kPictureCount; ++i) m_Pictures[i].Release();
  for (CTextureMulti& frame : m_Frame) frame.Release();
  m_Music->Close();
}

void CGameStaffRollScene::Initialize() {
  for (CTextureMulti& frame : m_Frame) LoadScenePicture(frame, "obj\\n000_000.bmp");
  m_Crossfade.Set(0, 0, kFadeFrames);
  m_CurrentPicture = 0;
  m_Crossfading = false;
  char name[40];
  for (int i = 0; i < kPictureCount; ++i) {
    // The ending selects the picture set: ending 1 starts with obj\n003_000.bmp.
    std::snprintf(name, sizeof name, "obj\\n%03d_%03d.bmp", 2 + m_Ending, i);
    LoadScenePicture(m_Pictures[i], name);
  }
  m_NextSwitch = kSwitchFrames;
  // Zero means the picture clock has not started; m_FrameCount is at least 1 whenever it is copied
  // here.
  m_SwitchOrigin = 0;

  VostGameSDK4th::GameLibrary::CConfigData& config = GetOwner()->GetApp().GetConfigData();
  static const char kTheme[] = "bgm\\bgm29.ogg";
  m_Music->Open(kTheme);
  // Multiplying first keeps the integer result: a setting of 50 gives 300, while dividing by 100
  // first would give 0.
  m_Music->SetVolumeLinear(config.ConfigData[CONFIG_BGM_VOLUME] * 600 / 100);
  config.SetSoundViewed(kTheme);
  m_Music->PlayLoop(1, 0.0);

  m_Phase = 0;
  m_PhaseSetUp = false;
  m_ScreenSizeIndex = ScreenSizeIndex(GetMenuClientSize().cx);
  m_State = STAFF_ROLL_FADING_IN;
  // Fades from opaque white to clear.
  m_Overlay.Set(255, 0, kFadeFrames);
  m_FrameCount = 0;
}

void CGameStaffRollScene::Update() {
  // Nothing advances while the owner is busy, not even the frame count, so the minimum length and
  // the picture clock are paused too.
  if (GetOwner()->IsBusy()) return;
  ++m_FrameCount;
  _EndTrigger();
  _UpdateState();
  _UpdateCreditImages();
  _UpdatePhase();
}

void CGameStaffRollScene::_EndTrigger() {
  IMenuApp& app = GetOwner()->GetApp();
  // Skipping is possible only once the global flag is 1, which _UpdateState sets when a roll has
  // finished.
  const bool skipped = app.GetConfigData().GlobalData[GLOBAL_SECOND_ROUND] == 1 && app.GetVirtualKey().IsPush(GK_OK);
  // The natural end needs both the minimum frame count and the last phase. The state test keeps it
  // from firing again, and restarting the music fade, once the fade-out has begun.
  const bool over = m_State < STAFF_ROLL_FADING_OUT && m_FrameCount >= kMinimumFrames && m_Phase == kLastPhase;
  if (!skipped && !over) return;
  // The overlay keeps its course: a cut during the fade-in runs on to black.
  m_Music->StopFadeOut(kMusicFadeMs);
  m_State = STAFF_ROLL_FADING_OUT;
}

void CGameStaffRollScene::_UpdateState() {
  switch (m_State) {
    case STAFF_ROLL_FADING_IN:
      if (Step(m_Overlay)) {
        // Loaded now for the later fade-out to white, since _EndTrigger changes only the state and
        // leaves the counter alone. While the roll is running the counter is not stepped, so it
        // waits at 0.
        m_Overlay.Set(0, 255, kFadeFrames);
        m_State = STAFF_ROLL_RUNNING;
      }
      break;
    case STAFF_ROLL_FADING_OUT:
    case 3:
      if (Step(m_Overlay)) m_State = STAFF_ROLL_FINISHED;
      break;
    case STAFF_ROLL_FINISHED: {
      // The owner is held in a local, so the lines after ExecuteStory use no member of the scene.
      IStorySceneHost* owner = GetOwner();
      if (VostGameSDK4th::GameLibrary::CTalkManager* talk = owner->GetTalkManager()) talk->HideMsgWindowImmediately();
      owner->ExecuteStory();
      owner->GetApp().GetConfigData().GlobalData[GLOBAL_SECOND_ROUND] = 1;
      break;
    }
    default: break;
  }
}

void CGameStaffRollScene::_UpdateCreditImages() {
  if (m_CurrentPicture < kPictureCount - 1) {
    // The clock starts when the first credit phase does, so the length of the logo phase does not
    // shorten the first picture's time.
    if (m_Phase == kFirstCreditPhase && m_SwitchOrigin == 0) m_SwitchOrigin = m_FrameCount;
    if (m_SwitchOrigin != 0 && m_FrameCount - m_SwitchOrigin > m_NextSwitch) {
      // The threshold grows from its old value instead of restarting at the current frame, so the
      // switches stay evenly spaced from the origin.
      m_NextSwitch += kSwitchFrames;
      m_Crossfading = true;
      m_Crossfade.Set(255, 0, kFadeFrames);
      // Raised together with m_Crossfading: _DrawPictures takes the outgoing picture from the
      // index before this one, which therefore exists whenever a crossfade runs.
      ++m_CurrentPicture;
    }
  }
  if (m_Crossfading && Step(m_Crossfade)) m_Crossfading = false;
}

void CGameStaffRollScene::_UpdatePhase() {
  if (m_Phase == 0) {
    if (!m_PhaseSetUp) _SetUpLogo();
    else _UpdateLogo();
  } else if (m_Phase <= kLastCreditPhase) {
    if (!m_PhaseSetUp) {
      _CreateRows();
    } else if (_UpdateRows()) {
      // Clearing the flag makes the next update build the new phase. After phase 11 the number
      // becomes 12, for which no branch here applies, and the scene waits for _EndTrigger.
      m_PhaseSetUp = false;
      ++m_Phase;
    }
  }
}

// --- The logo phase ---

void CGameStaffRollScene::_SetUpLogo() {
  LoadScenePicture(m_Logo, "obj\\d000_003.bmp");
  const int width = int(m_Logo.GetSize().cx);
  m_LogoAlpha.Set(0, 255, 60);
  // Centres the logo on the 1280-unit design width: a width of 600 gives x 340, and the flames
  // then run from 410 to 870.
  m_LogoHomeX = int(640.0f - float(width) / 2.0f);
  m_LogoX.Set(m_LogoHomeX, m_LogoHomeX, 0);
  m_LogoScale.Set(1000, 1000, 0);
  m_FlameParams = LogoFlameParams();
  const float x = float(m_LogoHomeX);
  m_LineDesc.x0 = x + kLogoFlameInset;
  m_LineDesc.y0 = kLogoFlameY;
  m_LineDesc.x1 = x + float(width) - kLogoFlameInset;
  m_LineDesc.y1 = kLogoFlameY;
  m_LineDesc.emitterCount = kLogoEmitters;
  m_LineDesc.ignitionFrames = kLogoIgnitionFrames;
  // The credit rows reuse this descriptor without setting the scale again, so their positions rely
  // on this 1.0 as well.
  m_LineDesc.scale = 1.0f;
  m_LineDesc.textureFile = "effect\\_fireL.bmp";
  m_LogoLine.Create(m_LineDesc, &m_FlameParams);
  m_LogoStep = 0;
  m_PhaseSetUp = true;
}

// Each step waits for its counter or for the flames, then loads the counters of the next step
// before moving on. The course is a black hold, flames from the middle outward, the logo fading in
// over 180 frames as they burn, the flames going out, a slide to the left, and a shrinking fade
// that uncovers the pictures. Steps 3 to 7 have to keep updating the line, or the flames would
// freeze.
void CGameStaffRollScene::_UpdateLogo() {
  switch (m_LogoStep) {
    case 0:
      m_BlackOverlay.Set(255, 255, 90);
      // Waits until the scene's own fade-in is over, so the black hold starts in full view.
      if (m_State == STAFF_ROLL_RUNNING) _NextLogoStep();
      break;
    case 1:
      if (Step(m_BlackOverlay)) _NextLogoStep();
      break;
    case 2:
      m_LogoLine.Start(kMiddleOut);
      _NextLogoStep();
      break;
    case 3:
      m_LogoLine.Update();
      // 20 emitters lit 4 frames apart: the last comes on at tick 76, so this step takes 77
      // updates.
      if (m_LogoLine.IsAllEmitting()) {
        m_LogoAlpha.Set(0, 0, 120);
        _NextLogoStep();
      }
      break;
    case 4:
      m_LogoLine.Update();
      if (Step(m_LogoAlpha)) {
        m_LogoAlpha.Set(0, 255, 180);
        _NextLogoStep();
      }
      break;
    case 5:
      m_LogoLine.Update();
      if (Step(m_LogoAlpha)) {
        m_LogoAlpha.Set(255, 255, 60);
        _NextLogoStep();
      }
      break;
    case 6:
      m_LogoLine.Update();
      if (Step(m_LogoAlpha)) {
        if (m_LogoLine.IsActive()) m_LogoLine.Stop(kMiddleOutStop);
        _NextLogoStep();
      }
      break;
    case 7:
      m_LogoLine.Update();
      // The line turns inactive only after its last particle has died, so the logo does not start
      // to move while flames are left.
      if (!m_LogoLine.IsActive()) {
        m_LogoAlpha.Set(255, 255, 90);
        _NextLogoStep();
      }
      break;
    case 8:
      if (Step(m_LogoAlpha)) {
        m_LogoX.Set(m_LogoHomeX, kLogoSlideX, 90);
        _NextLogoStep();
      }
      break;
    case 9:
      if (Step(m_LogoX)) {
        m_LogoAlpha.Set(255, 255, 30);
        _NextLogoStep();
      }
      break;
    case 10:
      if (Step(m_LogoAlpha)) {
        m_LogoAlpha.Set(255, 0, 100);
        m_BlackOverlay.Set(255, 0, 120);
        m_LogoScale.Set(1000, 600, 120);
        _NextLogoStep();
      }
      break;
    case 11: {
      // The three results are stored first because calling Step inside the && would stop at the
      // first false one and leave the other counters standing. The logo is gone after 100 frames,
      // the backdrop and the scale need 120.
      const bool alphaEnded = Step(m_LogoAlpha);
      const bool overlayEnded = Step(m_BlackOverlay);
      const bool scaleEnded = Step(m_LogoScale);
      if (alphaEnded && overlayEnded && scaleEnded) {
        m_LogoAlpha.Set(0, 0, 0);
        _NextLogoStep();
      }
      break;
    }
    case 12:
      if (Step(m_LogoAlpha)) _NextLogoStep();
      break;
    default:
      // The next update then goes to _CreateRows, which also releases the logo's flame line.
      m_PhaseSetUp = false;
      m_Phase = kFirstCreditPhase;
      break;
  }
}

// --- The credit phases ---

void CGameStaffRollScene::_ReleaseRows() {
  m_Rows.clear();
  // The cells were built on the address of m_Sheet, so they are reset before the sheet itself is
  // released.
  m_SheetCells = VostGameSDK4th::GameBase::CDivideTexture();
  m_Sheet.Release();
}

void CGameStaffRollScene::_CreateRows() {
  _ReleaseRows();
  m_LogoLine.Release();
  char name[40];
  // Phase 3 loads obj\n001_043.bmp.
  std::snprintf(name, sizeof name, "obj\\n001_%03d.bmp", kFirstSheet + m_Phase);
  LoadScenePicture(m_Sheet, name);
  // Set once, at the first credit phase; the later phases reuse the same flame set and texture
  // name.
  if (m_Phase == kFirstCreditPhase) {
    m_FlameParams = CreditFlameParams();
    m_LineDesc.textureFile = "effect\\_fireS.bmp";
  }
  for (const CreditRowLayout& layout : kCreditRows) {
    if (layout.phase != m_Phase) continue;
    auto row = std::make_unique<CreditRow>();
    row->x = kRowX;
    row->y = layout.y;
    // Runs in percent, which RowAlpha turns into the drawn alpha. It is first stepped in
    // ROW_FADING_IN, so the row's text stays at 0 until its flames are all lit.
    row->fade.Set(0, 100, kRowFadeFrames);
    row->startMode = layout.startMode;
    row->stopMode = layout.stopMode;
    // The fixed column is -1 and has to be caught before it is used as an index.
    const float y = layout.column == kFixedColumn ? kFixedLineY : kLineY[m_ScreenSizeIndex][layout.column];
    m_LineDesc.x0 = layout.x0;
    m_LineDesc.y0 = y;
    m_LineDesc.x1 = layout.x1;
    m_LineDesc.y1 = y;
    m_LineDesc.emitterCount = layout.emitters;
    m_LineDesc.ignitionFrames = layout.ignitionFrames;
    row->line.Create(m_LineDesc, &m_FlameParams);
    m_Rows.push_back(std::move(row));
  }
  // Built after the loop because the number of cells is the number of rows in this phase: the
  // eight rows of phase 2 cut their sheet into eight.
  m_SheetCells = VostGameSDK4th::GameBase::CDivideTexture(&m_Sheet, 1, int(m_Rows.size()));
  if (!m_Rows.empty()) m_Rows.front()->step = ROW_START;
  m_PhaseSetUp = true;
}

// The rows finish fading in the same frame, so finding one that is done is enough to end the
// phase. This is seen on the update after the fade has ended.
bool CGameStaffRollScene::_UpdateRows() {
  for (int i = 0; i < int(m_Rows.size()); ++i) {
    if (m_Rows[i]->step == ROW_DONE) return true;
    _UpdateRow(i);
  }
  return false;
}

// One step a frame; each row begins one frame after the row above is fully lit, and all rows
// hold and fade out together once the last one has gone out.
void CGameStaffRollScene::_UpdateRow(int index) {
  CreditRow& row = *m_Rows[index];
  switch (row.step) {
    case ROW_START:
      row.line.Start(row.startMode);
      row.step = ROW_IGNITING;
      break;
    case ROW_IGNITING:
      row.line.Update();
      if (row.line.IsAllEmitting()) {
        row.timer.Set(0, 0, 0);
        row.step = ROW_LIT;
      }
      break;
    case ROW_LIT:
      row.line.Update();
      if (Step(row.timer)) {
        // The row below comes later in the same pass of _UpdateRows, so it starts its flames in
        // this very frame.
        if (index + 1 < int(m_Rows.size())) m_Rows[index + 1]->step = ROW_START;
        row.step = ROW_FADING_IN;
      }
      break;
    case ROW_FADING_IN:
      row.line.Update();
      if (Step(row.fade)) {
        // The text is fully visible by now, so the flames go out over a finished row.
        row.line.Stop(row.stopMode);
        row.step = ROW_GOING_OUT;
      }
      break;
    case ROW_GOING_OUT:
      row.line.Update();
      if (!row.line.IsActive()) {
        // Only holds the value at 100: the counter is not stepped while waiting, so the 999 frames
        // do not run down.
        row.fade.Set(100, 100, 999);
        row.step = ROW_WAITING_FOR_LAST;
      }
      break;
    case ROW_WAITING_FOR_LAST: {
      CreditRow& last = *m_Rows.back();
      // Rows are updated from first to last, so those above still find the last one waiting before
      // it moves on itself. All waiting rows therefore begin the hold in the same frame and stay
      // in step through the fade.
      if (!last.line.IsActive() && last.step == ROW_WAITING_FOR_LAST) {
        row.fade.Set(100, 100, kRowHoldFrames);
        row.step = ROW_HOLDING;
      }
      break;
    }
    case ROW_HOLDING:
      if (Step(row.fade)) {
        row.fade.Set(100, 0, kRowFadeOutFrames);
        row.step = ROW_FADING_OUT;
      }
      break;
    case ROW_FADING_OUT:
      if (Step(row.fade)) row.step = ROW_DONE;
      break;
    default: break;
  }
}

// --- Drawing ---

void CGameStaffRollScene::Draw() {
  // Design units to pixels: a client width of 1024 gives 0.8.
  const float s = float(GetMenuClientSize().cx) / kStaffRollDesignWidth;
  // Linear filtering is for the scaled pictures; the point filter is set again at the end for
  // whatever is drawn next.
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kLinearFilter, VostGameSDK4th::GameBase::kLinearFilter);
  _DrawPictures(s);
  _DrawFrames(s);
  if (m_PhaseSetUp) _DrawPhase(s);
  _DrawOverlay();
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kPointFilter, VostGameSDK4th::GameBase::kPointFilter);
}

void CGameStaffRollScene::_DrawPictures(float s) {
  const D3DMATRIX placed = DesignPlacement(kPictureX, 0, s);
  if (m_Crossfading) {
    // The value is the outgoing picture's alpha: at 200 the old picture is drawn with 200 and the
    // new one with 55.
    const int v = m_Crossfade.GetValue();
    m_Pictures[m_CurrentPicture - 1].DrawTransform(&placed, 0, 0, Alpha(v));
    m_Pictures[m_CurrentPicture].DrawTransform(&placed, 0, 0, Alpha(255 - v));
  } else {
    m_Pictures[m_CurrentPicture].DrawTransform(&placed, 0, 0, 0xFFFFFFFF);
  }
}

void CGameStaffRollScene::_DrawFrames(float s) {
  const D3DMATRIX first = DesignPlacement(0, 0, s);
  m_Frame[0].DrawTransform(&first, 0, 0, 0xFFFFFFFF);
  // The second frame picture, placed at design y 720, is needed only for aspect class 1.
  if (GetOwner()->GetApp().GetConfigData().ConfigData[CONFIG_ASPECT_CLASS] != 1) return;
  const D3DMATRIX second = DesignPlacement(0, kSecondFrameY, s);
  m_Frame[1].DrawTransform(&second, 0, 0, 0xFFFFFFFF);
}

void CGameStaffRollScene::_DrawPhase(float s) {
  if (m_Phase == 0) _DrawLogo(s);
  else if (m_Phase <= kLastCreditPhase) _DrawRows(s);
}

void CGameStaffRollScene::_DrawLogo(float s) {
  // Covers the pictures and frames drawn before it, so the logo stands on black until step 11
  // fades this backdrop away.
  FillBackBuffer(Black(m_BlackOverlay.GetValue()));
  const SIZE size = m_Logo.GetSize();
  const float k = float(m_LogoScale.GetValue()) / 1000.0f;
  // The scale counter is in thousandths, so 600 gives 0.6. Scaling about the picture's centre
  // before placing it lets the logo shrink on the spot.
  const D3DMATRIX scaled = ScalingAbout(k, k, float(size.cx) / 2.0f, float(size.cy) / 2.0f);
  const D3DMATRIX placed = MatrixProduct(scaled, DesignPlacement(float(m_LogoX.GetValue()), kLogoY, s));
  // Puts the level into all four bytes, so the colour is dimmed along with the alpha: 128 gives
  // 0x80808080.
  const D3DCOLOR a = D3DCOLOR(m_LogoAlpha.GetValue() & 0xFF) * 0x01010101u;
  m_Logo.DrawTransform(&placed, 0, 0, a);
  // GetEmitter does not check its index, so an empty line has to leave here.
  if (m_LogoLine.GetEmitterCount() == 0) return;
  const SIZE flame = m_LogoLine.GetEmitter(0).GetTextureSize();
  // Enlarges each flame by half about its own texture centre; the spacing of the flames along the
  // line stays the same.
  m_LogoLine.DrawTransform(
      ScalingAbout(kLogoFlameScale, kLogoFlameScale, float(flame.cx) / 2.0f, float(flame.cy) / 2.0f));
}

void CGameStaffRollScene::_DrawRows(float s) {
  for (int i = 0; i < int(m_Rows.size()); ++i) {
    CreditRow& row = *m_Rows[i];
    const D3DCOLOR a = D3DCOLOR(RowAlpha(row.fade.GetValue()) & 0xFF) * 0x01010101u;
    if (m_Sheet.IsCreated()) m_SheetCells.DrawTransform(DesignPlacement(row.x, row.y, s), 0, 0, a, 0, i);
    // Drawn after the text so that the flames lie over it. Unlike the text it is not scaled by s,
    // since the line is already in back-buffer pixels.
    row.line.Draw();
  }
}

void CGameStaffRollScene::_DrawOverlay() {
  switch (m_State) {
    case STAFF_ROLL_FADING_IN:
    case STAFF_ROLL_FADING_OUT: FillBackBuffer(Alpha(m_Overlay.GetValue())); break;
    case 3:
    // Grey fills the screen opaquely. A complete fade-out ends at 255 and so stays white; a cut
    // during the fade-in lets that counter end at 0, which gives black.
    case STAFF_ROLL_FINISHED: FillBackBuffer(Grey(m_Overlay.GetValue())); break;
    default: break;
  }
}
