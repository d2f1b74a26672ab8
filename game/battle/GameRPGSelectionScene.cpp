/*
 * Runs the battle command choice as a small state machine on m_Phase. Initialize copies the
 * request out of the host's LocalSystemData, loads the pictures and builds the buttons. Update
 * then feeds the cursor to the buttons, lets them react and advances the phase by at most one
 * step. m_OpenCounter links the two sides: the phases drive it and Draw turns it into the height
 * of the window. The answer is stored before the window rolls up, and the host's story is executed
 * once afterwards.
 */
#include "game/battle/GameRPGSelectionScene.h"

#include "game/core/GameKey.h"
#include "game/widget/MenuApp.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

#include <algorithm>
#include <cstdio>

namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::Base::Math::ScalingAbout;
using VostGameSDK4th::Base::Math::Translation;

constexpr float kCommandDesignWidth = 1280.0f;
constexpr int kCommandGuardFrames = 30;
constexpr float kCommandPlateX = 80, kCommandPlateY = 504, kSideX = 382;
constexpr float kCommandX = 166, kCommandY = 558, kCommandStep = 32;
constexpr float kMarkerX = 136, kMarkerY = 562;
// Position of a switched-off last command, far outside the 1280 wide design, so it is neither seen
// nor hit.
constexpr int kParked = 9999;

enum Phase { PHASE_START = 0, PHASE_OPENING = 1, PHASE_CHOOSING = 2, PHASE_CLOSING = 3, PHASE_ROUTE = 4, PHASE_DONE = 5 };

bool Load(G3D::CTextureMulti& texture, const std::string& file, bool colorKey) {
  return texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, colorKey);
}

// Increments before testing, so the update that reaches the end value also changes the phase.
bool Step(VostGameSDK4th::Base::Math::CQuadraticCounter& counter) {
  counter.Increment();
  return counter.IsEnd();
}

}  // namespace

CGameRPGSelectionScene::CGameRPGSelectionScene(IStorySceneHost* host) : mediator<IStorySceneHost>(host) {}

CGameRPGSelectionScene::~CGameRPGSelectionScene() {
  // The manager was given raw addresses of the buttons, so its list is emptied before the array
  // that owns them is freed.
  m_ButtonManager.m_Buttons.clear();
  m_pButtons.reset();
}

// The order matters: the first value picks the picture set, the set picks the files, and the
// button count must be known before the array and the buttons are made.
void CGameRPGSelectionScene::_Create() {
  IStorySceneHost* host = GetOwner();
  std::vector<int32_t>& local = host->GetGameData().LocalSystemData;
  m_BattleValue1 = local[BATTLE_VALUE_1];
  m_BattleValue2 = local[BATTLE_VALUE_2];
  m_PictureSet = BattlePictureSet(m_BattleValue1);
  _LoadPictures();
  // A count from a save is kept to the four commands the window has.
  m_ButtonCount = std::clamp(int(local[BATTLE_COMMAND_COUNT]), 0, kMaxCommands);
  m_pButtons = std::make_unique<VostGameSDK4th::GameBase::CButton[]>(size_t(m_ButtonCount));
  _CreateButtons();
  if (VostGameSDK4th::GameLibrary::CTalkManager* talk = host->GetTalkManager()) PutAwayMessageWindow(*talk);
}

void CGameRPGSelectionScene::_LoadPictures() {
  const int set = m_PictureSet;
  Load(m_PlateTexture, BattlePicture(set, 1, 0), true);
  m_HoverIndex = 0;
  Load(m_CursorTexture, BattlePicture(set, 1, 2), false);
  Load(m_SideTexture, BattlePicture(set, 2, 0), false);
  m_Status.Load(set);
  Load(m_ButtonTexture, BattlePicture(set, 1, 1), false);
}

void CGameRPGSelectionScene::_CreateButtons() {
  IStorySceneHost* host = GetOwner();
  // Only the client width sets the scale: 800 pixels give 0.625.
  const float s = float(GetMenuClientSize().cx) / kCommandDesignWidth;
  const int n = m_ButtonCount;
  const bool lastOn = host->GetGameData().LocalSystemData[BATTLE_LAST_COMMAND_ON] == 1;
  for (int i = 0; i < n; ++i) {
    VostGameSDK4th::GameBase::CButton& button = m_pButtons[i];
    // The picture is split into n columns and one row, and button i gets cell (i, 0) for all five
    // cell pairs, so its look does not change with its state.
    button.Create(&m_ButtonTexture, n, 1, i, 0, i, 0, i, 0, i, 0, i, 0);
    button.SetAutoUncheck(false);
    button.SetEnableCheck(true);
    button.SetEnableUncheck(false);
    m_ButtonManager.AddButton(&button, nullptr);
  }
  for (int i = 0; i < n; ++i) {
    // The flag concerns whichever command is last: with three commands and a flag other than 1,
    // index 2 is parked.
    if (i == n - 1 && !lastOn) {
      m_pButtons[i].SetPosition(kParked, kParked);
      m_pButtons[i].Disable();
    } else {
      // Positions are stored in scaled pixels with the fraction cut off: at 0.625 the first
      // command stands at (103, 348), from 103.75 and 348.75.
      m_pButtons[i].SetPosition(int(kCommandX * s), int((kCommandY + kCommandStep * float(i)) * s));
    }
  }
  m_ButtonManager.SetOwner(&host->GetApp());
  m_ButtonManager.m_State = BUTTON_GROUP_OPEN;
  // Runs after the placing loop because it reads the positions back. Those are already scaled, the
  // sizes are not, so only width and height are multiplied here: 240 x 32 becomes 150 x 20 at
  // 0.625.
  for (int i = 0; i < n; ++i) {
    int x = 0, y = 0, w = 0, h = 0;
    m_pButtons[i].GetPosition(&x, &y);
    m_pButtons[i].GetSize(&w, &h);
    m_pButtons[i].SetHitRect(x, y, x + int(float(w) * s), y + int(float(h) * s));
  }
}

void CGameRPGSelectionScene::Update() {
  if (VostGameSDK4th::GameLibrary::CTalkManager* talk = GetOwner()->GetTalkManager()) {
    talk->Update();
    talk->UpdateMsgWinButtons();
  }
  // The cursor goes in first, so that _UpdatePhase sees this update's enter and check states. An
  // update that ends in PHASE_CHOOSING has already passed this line, so the commands first get the
  // real cursor one update later.
  _UpdateCursor();
  m_ButtonManager.Update();
  _UpdatePhase();
}

void CGameRPGSelectionScene::_UpdateCursor() {
  IStorySceneHost* host = GetOwner();
  if (!host->IsBusy() && m_Phase == PHASE_CHOOSING) {
    IMenuApp& app = host->GetApp();
    const POINT cursor = app.GetMouse().GetPos();
    m_ButtonManager.UpdateCursor(app.GetVirtualKey().IsPush(GK_OK), cursor.x, cursor.y);
  } else {
    // Outside the choice, or while the host is busy, the buttons get a cursor off the screen and
    // no press, so none can be entered or checked.
    m_ButtonManager.UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  }
}

void CGameRPGSelectionScene::_UpdatePhase() {
  switch (m_Phase) {
    case PHASE_START:
      m_OpenCounter.Set(0, 1000, kMotionSteps);
      m_Phase = PHASE_OPENING;
      break;
    case PHASE_OPENING:
      // The step is taken even when Ctrl is held. Ctrl may leave the counter part-way, which does
      // no harm: the open window is drawn without it, and closing sets it anew.
      if (Step(m_OpenCounter) || GetOwner()->GetKeyboard().IsDown(VK_CONTROL)) m_Phase = PHASE_CHOOSING;
      break;
    case PHASE_CHOOSING: _UpdateChoosing(); break;
    case PHASE_CLOSING:
      if (Step(m_OpenCounter)) m_Phase = PHASE_ROUTE;
      break;
    case PHASE_ROUTE:
      // PHASE_DONE falls to the default case, so later updates do not execute the story again.
      GetOwner()->ExecuteStory();
      m_Phase = PHASE_DONE;
      break;
    default: break;
  }
}

void CGameRPGSelectionScene::_UpdateChoosing() {
  IStorySceneHost* host = GetOwner();
  IMenuApp& app = host->GetApp();
  // Buttons were added in command order, so j is the command index. The first checked button ends
  // the loop, and a lower index wins.
  for (int j = 0; j < int(m_ButtonManager.m_Buttons.size()); ++j) {
    IButton* button = m_ButtonManager.m_Buttons[j].button;
    if (button->IsEnter()) {
      app.PlaySystemSound2();
      // Nothing resets this when the cursor leaves, so the marker stays beside the command entered
      // last.
      m_HoverIndex = j;
    }
    if (button->IsOnCheck()) {
      app.PlaySystemSound0();
      host->GetKeyboard().SetGuardFrame(kCommandGuardFrames);
      app.GetMouse().SetGuardFrame(kCommandGuardFrames);
      // Stored ahead of the roll-up, so the answer is in place when ExecuteStory runs.
      host->GetGameData().LocalSystemData[BATTLE_ANSWER] = j;
      m_OpenCounter.Set(1000, 0, kMotionSteps);
      m_Phase = PHASE_CLOSING;
      return;
    }
  }
}

void CGameRPGSelectionScene::Draw() {
  const float s = float(GetMenuClientSize().cx) / kCommandDesignWidth;
  FillBackBuffer(0xFF000000);
  if (VostGameSDK4th::GameLibrary::CTalkManager* talk = GetOwner()->GetTalkManager()) talk->Draw();
  m_Status.Draw(m_BattleValue1, m_BattleValue2, s);
  _DrawWindow(s);
}

void CGameRPGSelectionScene::_DrawWindow(float s) {
  // The window is drawn in three phases only; before opening and after closing just the background
  // and the status panel remain.
  if (m_Phase == PHASE_OPENING || m_Phase == PHASE_CLOSING) {
    const SIZE size = m_PlateTexture.GetSize();
    const float v = float(m_OpenCounter.GetValue()) / 1000.0f;
    // Squeezes the height about the plate's middle and leaves the width alone. At scale 1, a
    // counter of 500 shows a 180 high plate from row 45 to row 135. The side picture shares this
    // matrix, so both move together.
    const D3DMATRIX unroll = ScalingAbout(1.0f, v, float(size.cx) / 2.0f, float(size.cy) / 2.0f);
    const D3DMATRIX plate = MatrixProduct(MatrixProduct(Scaling(s, s), unroll), Translation(kCommandPlateX * s, kCommandPlateY * s));
    const D3DMATRIX side = MatrixProduct(MatrixProduct(Scaling(s, s), unroll), Translation(kSideX * s, kCommandPlateY * s));
    m_PlateTexture.DrawTransform(&plate, 0, 0, 0xFFFFFFFF);
    m_SideTexture.DrawTransform(&side, 0, 0, 0xFFFFFFFF);
  } else if (m_Phase == PHASE_CHOOSING) {
    const D3DMATRIX plate = DesignPlacement(kCommandPlateX, kCommandPlateY, s), side = DesignPlacement(kSideX, kCommandPlateY, s);
    // The marker moves down by the same step as the commands: index 2 puts it at y 562 + 64 = 626.
    const D3DMATRIX marker = DesignPlacement(kMarkerX, kMarkerY + kCommandStep * float(m_HoverIndex), s);
    m_PlateTexture.DrawTransform(&plate, 0, 0, 0xFFFFFFFF);
    m_ButtonManager.DrawTransformColor(Scaling(s, s), 0xFFFFFFFF);
    m_SideTexture.DrawTransform(&side, 0, 0, 0xFFFFFFFF);
    m_CursorTexture.DrawTransform(&marker, 0, 0, 0xFFFFFFFF);
  }
}
