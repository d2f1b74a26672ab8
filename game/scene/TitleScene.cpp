/*
 * Runs the title screen as a state machine: Update feeds the input, lets an open question answer
 * first, and then, while no scene change is under way, has _Step act on m_State. The intro leads
 * to the prompt, the prompt to the main menu, and that to the extras menu and back; Draw reads the
 * same state to choose what shows. The menus share m_Rows and m_MenuAlpha, which the logo's fade
 * uses too. Pictures come in three batches: at creation, as the intro's layers give way, and at
 * the first press on the prompt. _Release drops them all.
 */
#include "game/scene/TitleScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace Velmora {

namespace {

using VostGameSDK4th::Base::Graphics::Graphics3D::Trans_Fade;
using VostGameSDK4th::Base::Math::Scaling;

constexpr const char* kTitleMusic = "bgm\\m01.ogg";

// Design positions.
constexpr float kLayerPos[CTitleScene::kLayerCount][2] = {{0, 0}, {0, 127}, {162, 267}, {0, 0}};
constexpr float kRowTop = 185, kRowStep = 57, kRowStartX = 907, kRowStartStep = 50, kRowX = 827;
constexpr float kHoverX = 12, kNoteX = 314, kNoteY = 570;
constexpr int kHoverSlide = 40, kHoverFrames = 10;
constexpr int kMenuFrames = 20, kIntroFrames = 30;

// What the main and extras buttons open.
constexpr int kExtraScenes[CTitleScene::kExtraCount] = {SCENE_CG_GALLERY, SCENE_PLAY_VIEW_LIST, SCENE_SOUND_ROOM};
constexpr int kPushFrames = 30, kTitleLoadFrames = 60, kTitleLeaveFrames = 60;

// The scrolling strip's items: offset, colour and speed factor.
struct StripItem {
  float dx;
  D3DCOLOR color;
  float factor;
};
// Items 1 and 3 are the faint copies: alpha 0x64 is 100 of 255, at half speed, offset by 500 to
// either side of the two full ones.
constexpr StripItem kStripItems[CScrollStrip::kItemCount] = {
    {0, 0xFFFFFFFF, 1.0f}, {-500, 0x64FFFFFF, 0.5f}, {0, 0xFFFFFFFF, 1.0f}, {500, 0x64FFFFFF, 0.5f}};

// In design units: row 2 lies at y 185 + 57 * 2 = 299 and starts its slide at x 907 + 50 * 2 =
// 1007, so lower rows come from farther out.
float RowY(int row) { return kRowTop + kRowStep * float(row); }
int RowStartX(int row) { return int(kRowStartX + kRowStartStep * float(row)); }

}  // namespace

CTitleScene::~CTitleScene() {
  if (m_Registered) CChangeWindowManager::GetInstance().Unregister(this);
  _Release();
}

void CTitleScene::Initialize() {
  CChangeWindowManager::GetInstance().Register(this);
  m_Registered = true;
  _Create();
}

void CTitleScene::_Create() {
  CApp* app = GetOwner();
  const float s = GetMenuScale();
  m_Confirm = std::make_unique<CConfirmationWindow>(app);
  _LoadPictures();
  m_State = 0;
  m_PulseAngle = 0;
  // A yes to the title may have set this flag; left at 1 it would keep the next story's
  // _EndOfScript from moving on.
  app->GetConfigData().ConfigData[CONFIG_STORY_LEAVE] = 0;
  _StartMusic();
  m_Strip.Create(0.5f, s);
  for (int i = 0; i < CScrollStrip::kItemCount; ++i) {
    m_Strip.MoveItem(i, kStripItems[i].dx, 0);
    m_Strip.m_Items[size_t(i)].color = kStripItems[i].color;
    m_Strip.m_Items[size_t(i)].speed *= kStripItems[i].factor;
  }
  for (auto& layer : m_LayerAlpha) layer.Set(0, 255, 20);
  for (int k = 0; k < 3; ++k) m_Delay[k].Set(0, 10 * (k + 1), 10 * (k + 1));
  m_MenuAlpha = {};
  m_LogoX = {};
}

// A window change from the settings, or from any scene the title opened, rebuilds the title
// under it; the player who left its main or extras menu comes back to that menu, not to the
// intro and the prompt.
void CTitleScene::OnPostChangeWindow() {
  // Read before _Create, which puts m_State back to 0. A menu that was just closing, in state 11
  // or 12, comes back open; from states outside the two ranges the intro plays again.
  const int left = m_State;
  _Create();
  if (left >= 8 && left <= 12) _SkipToMenu(false);
  if (left >= 20 && left <= 23) _SkipToMenu(true);
}

// Puts each intro counter at its end: layers 0 to 2 at alpha 0, the last at 255, the logo at x 2.
// The steps for states 8 and 20 are run by hand, so the buttons and row counters are set before
// the next Draw.
void CTitleScene::_SkipToMenu(bool extras) {
  _LoadLogo();
  _MakeMenu();
  for (int k = 0; k < kLayerCount; ++k) {
    const int alpha = k == kLayerCount - 1 ? 255 : 0;
    m_LayerAlpha[k].Set(alpha, alpha, 1);
  }
  m_LogoX.Set(2, 2, 1);
  m_State = 8;
  _Step();
  if (extras) {
    m_State = 20;
    _Step();
  }
}

// What the intro draws. The band shows only under the picture of a 4:3 window, and the window's
// shape changes only with the window, which makes the scene again.
void CTitleScene::_LoadPictures() {
  LoadScenePicture(m_Background, "obj\\d000_000.bmp");
  static const char* const kLayerFiles[kLayerCount] = {"obj\\d000_200.bmp", "obj\\d000_201.bmp", "obj\\d000_202.bmp",
                                                       "obj\\d000_203.bmp"};
  for (int i = 0; i < kLayerCount; ++i) LoadScenePicture(m_Layer[i], kLayerFiles[i]);
  LoadScenePicture(m_Prompt, "obj\\d001_000.bmp");
  if (GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS] == 1) LoadScenePicture(m_Band, "obj\\n000_000.bmp");
  LoadScenePicture(m_Frame, "obj\\d000_002.bmp");
}

// The logo and its mark first show as the intro's layers give way, after the fade from the logo
// scene, which holds both scenes' pictures: made then.
void CTitleScene::_LoadLogo() {
  LoadScenePicture(m_Mark, "obj\\d000_003.bmp");
  LoadScenePicture(m_Logo, "obj\\d000_006.bmp");
}

// The menus' pictures and buttons, made at the first click on the prompt: nothing of them shows
// before the menu opens after the prompt's blink. They stay until the scene is made again.
void CTitleScene::_MakeMenu() {
  // The prompt comes back each time the main menu closes; the flag keeps a later press from
  // loading all this again. _Release clears it.
  if (m_MenuMade) return;
  m_MenuMade = true;
  LoadScenePicture(m_HintPlate, "obj\\d003_003.bmp");
  LoadScenePicture(m_MainCaptions, "obj\\d002_003.bmp");
  LoadScenePicture(m_ExtraCaptions, "obj\\d002_005.bmp");
  LoadScenePicture(m_MainPicture, "obj\\d002_000.bmp");
  LoadScenePicture(m_ExtraPicture, "obj\\d002_002.bmp");
  LoadScenePicture(m_MainNotes, "obj\\d003_000.bmp");
  LoadScenePicture(m_ExtraNotes, "obj\\d003_002.bmp");
  m_MainCaptionCells = VostGameSDK4th::GameBase::CDivideTexture(&m_MainCaptions, kMainCount, 1);
  m_ExtraCaptionCells = VostGameSDK4th::GameBase::CDivideTexture(&m_ExtraCaptions, kExtraCount, 1);
  _CreateButtons(GetMenuScale());
}

void CTitleScene::_CreateButtons(float s) {
  struct Group {
    CButtonManager2& group;
    VostGameSDK4th::GameBase::CButton* buttons;
    int count;
    CScenePicture& picture;
    CScenePicture& notes;
    int firstEffect;
  };
  const Group groups[] = {{m_MainGroup, m_MainButton, kMainCount, m_MainPicture, m_MainNotes, 0},
                          {m_ExtraGroup, m_ExtraButton, kExtraCount, m_ExtraPicture, m_ExtraNotes, kMainCount}};
  for (const Group& g : groups) {
    g.group.Clear();
    g.group.SetOwner(GetOwner());
    g.group.SetSharedTexture(4, 1);
    // A missing notes picture gives size 0 and so empty source rectangles. Otherwise each note is
    // one column: a strip 600 wide with 3 notes gives 200 each, and note 1 takes 200 to 400.
    const SIZE notes = g.notes.IsCreated() ? g.notes.GetSize() : SIZE{0, 0};
    const LONG noteWidth = notes.cx / g.count;
    for (int i = 0; i < g.count; ++i) {
      auto& button = g.buttons[i];
      // The picture is a grid with a column for each button and 5 rows for its looks; button i
      // takes rows 0 to 4 of column i.
      button.Create(&g.picture, g.count, 5, i, 0, i, 1, i, 2, i, 3, i, 4);
      // LOAD, SETTINGS and WEB_PAGE let go of their check by themselves; EXTRAS and EXIT keep
      // theirs until state 23 or _AnswerQuestion clears it.
      button.SetAutoUncheck(&g.group == &m_MainGroup && (i == LOAD || i == SETTINGS || i == WEB_PAGE));
      button.SetEnableCheck(true);
      button.SetEnableUncheck(false);
      _PlaceButton(button, i, RowStartX(i));
      auto& hover = m_Hover[g.firstEffect + i];
      hover.SetTexture(&m_HintPlate);
      hover.SetPosition(ScaleToPixels(kHoverX, s), ScaleToPixels(kNoteY, s));
      auto& note = m_Note[g.firstEffect + i];
      note.SetTexture(&g.notes);
      note.SetSrcRect(RECT{i * noteWidth, 0, (i + 1) * noteWidth, notes.cy});
      note.SetPosition(ScaleToPixels(kNoteX, s), ScaleToPixels(kNoteY, s));
      for (auto* effect : {&hover, &note}) {
        effect->SetAlpha(255);
        effect->SetFrame(kHoverFrames);
        effect->SetMotionParam(ScaleToPixels(float(kHoverSlide), s), 0);
      }
      g.group.AddButton(&button, &hover, &note);
    }
  }
  m_MainGroup.m_State = m_ExtraGroup.m_State = BUTTON_GROUP_CLOSED;
}

// Moves the hit rectangle along with the button, or clicks would go to its old place. GetSize
// gives the unscaled size: at scale 0.5 a button 300 wide is hit over 150 pixels.
void CTitleScene::_PlaceButton(VostGameSDK4th::GameBase::CButton& button, int row, int designX) {
  const float s = GetMenuScale();
  const int x = ScaleToPixels(float(designX), s), y = ScaleToPixels(RowY(row), s);
  button.SetPosition(x, y);
  int width = 0, height = 0;
  button.GetSize(&width, &height);
  button.SetHitRect(x, y, x + ScaleToPixels(float(width), s), y + ScaleToPixels(float(height), s));
}

void CTitleScene::_StartMusic() {
  CApp* app = GetOwner();
  app->m_BgmSound.Open(kTitleMusic);
  app->m_BgmVolumeScale = kMusicVolumeScale;
  // Set before Play, so the first notes have the right level; a setting of 100 gives just
  // kMusicVolumeScale.
  app->m_BgmSound.SetVolumeLinear(app->GetConfigData().ConfigData[CONFIG_BGM_VOLUME] * kMusicVolumeScale / 100);
  app->m_BgmSound.Play(true, 0.0);
  app->GetConfigData().SetSoundViewed(kTitleMusic);
}

// Groups go before the buttons and effects they point to, and the pictures last, as the buttons,
// effects and caption cells refer to them.
void CTitleScene::_Release() {
  m_Confirm.reset();
  m_MenuMade = false;
  m_MainGroup.Clear();
  m_ExtraGroup.Clear();
  for (auto& button : m_MainButton) button.Release();
  for (auto& button : m_ExtraButton) button.Release();
  for (auto& effect : m_Hover) effect.Release();
  for (auto& effect : m_Note) effect.Release();
  m_Strip.Release();
  for (CScenePicture* picture : _Pictures()) picture->Release();
}

// _Release and the held count work through this list, so a new picture must be added here and
// kPictureCount raised with it; a count too large would leave null entries, which both call
// through.
std::array<CScenePicture*, CTitleScene::kPictureCount> CTitleScene::_Pictures() {
  return {&m_Background, &m_Layer[0],   &m_Layer[1],      &m_Layer[2],   &m_Layer[3],     &m_Prompt,
          &m_Band,       &m_Frame,      &m_Mark,          &m_Logo,       &m_HintPlate,    &m_MainCaptions,
          &m_ExtraCaptions, &m_MainPicture, &m_ExtraPicture, &m_MainNotes, &m_ExtraNotes};
}

void CTitleScene::MakeLaterPictures() {
  _LoadLogo();
  _MakeMenu();
}

int CTitleScene::GetHeldPictureCount() {
  int held = 0;
  for (CScenePicture* picture : _Pictures()) held += picture->IsCreated() ? 1 : 0;
  return held;
}

void CTitleScene::Restore() {
  m_MainGroup.Restore();
  m_ExtraGroup.Restore();
  if (m_Confirm) m_Confirm->Restore();
}

void CTitleScene::Suspend() {
  m_MainGroup.Suspend();
  m_ExtraGroup.Suspend();
  if (m_Confirm) m_Confirm->Suspend();
}

void CTitleScene::Resume() {
  m_MainGroup.Resume();
  m_ExtraGroup.Resume();
  if (m_Confirm) m_Confirm->Resume();
}

void CTitleScene::Update() {
  CApp* app = GetOwner();
  if (!m_Confirm) return;
  const bool idle = !app->IsSceneBusy();
  _UpdateInput(idle);
  // A handled answer ends the frame, so the same press does not reach the menus as well.
  if (m_Confirm->m_State == CONFIRMATION_OPEN && idle && _AnswerQuestion()) return;
  m_MainGroup.Update();
  m_ExtraGroup.Update();
  if (!idle) return;
  _Step();
}

void CTitleScene::_UpdateInput(bool idle) {
  CApp* app = GetOwner();
  const bool click = app->GetVirtualKey().IsPush(GK_OK);
  const POINT cursor = app->GetMouse().GetPos();
  if (idle)
    m_Confirm->UpdateCursor(click, cursor.x, cursor.y);
  else
    m_Confirm->UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  m_Confirm->Update();
  const bool closed = m_Confirm->m_State == CONFIRMATION_CLOSED;
  if (closed) m_Strip.Update();
  // Buttons get the pointer only once the menu's fade has ended, so a row cannot be clicked while
  // the menu fades in or out.
  const bool buttonsSeeInput = idle && closed && m_MenuAlpha.IsEnd();
  for (auto* group : {&m_MainGroup, &m_ExtraGroup}) {
    if (buttonsSeeInput)
      group->UpdateCursor(click, cursor.x, cursor.y);
    else
      group->UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  }
}

// The cancel key wins over a yes in the same frame. Cancel and a no both fall through to the
// closing lines; a yes leaves the question open while the jump fades. False means there is no
// answer yet.
bool CTitleScene::_AnswerQuestion() {
  CApp* app = GetOwner();
  if (app->GetVirtualKey().IsPush(GK_NO)) {
    app->PlaySystemSound1();
  } else if (m_Confirm->m_Answer == 0) {
    app->JumpScene(SCENE_JUMP_TO_EXIT, Trans_Fade, kTitleLeaveFrames);
    return true;
  } else if (m_Confirm->m_Answer != 1) {
    return false;
  }
  m_Confirm->Close();
  m_MainGroup.Uncheck(EXIT);
  return true;
}

bool CTitleScene::_CancelPushed() {
  CApp* app = GetOwner();
  return app->GetVirtualKey().IsPush(GK_NO) && m_Confirm->m_State == CONFIRMATION_CLOSED;
}

void CTitleScene::_Step() {
  CApp* app = GetOwner();
  switch (m_State) {
    case 0:
    case 1:
    case 2:
    case 3:
      _Intro();
      break;
    case 4:
      m_Timer.Set(0, 20, 40);
      // At 4 a frame, the 40 frames of state 5 carry the angle from -128 to 32; the prompt shows
      // then but takes no keys yet.
      m_PulseAngle = -128;
      m_State = 5;
      break;
    case 5:
      m_PulseAngle += 4;
      m_Timer.Increment();
      if (m_Timer.IsEnd()) m_State = PROMPT_WAIT;
      break;
    case PROMPT_WAIT: {
      m_PulseAngle += 4;
      auto& keys = app->GetVirtualKey();
      if (!keys.IsPush(GK_OK) && !keys.IsPush(GK_NO)) break;
      _MakeMenu();
      app->PlaySystemSound0();
      m_Timer.Set(0, 30, 30);
      m_State = PROMPT_BLINK;
      break;
    }
    case PROMPT_BLINK:
      m_Timer.Increment();
      if (m_Timer.IsEnd()) m_State = 8;
      break;
    case 8:
      _StartMenu(kMainCount, m_MainButton);
      for (auto& button : m_MainButton) button.Uncheck();
      for (auto& button : m_ExtraButton) button.Disable();
      m_MainGroup.Open();
      m_State = 9;
      break;
    case 9:
      if (_SlideRows(kMainCount)) m_State = MAIN_MENU;
      break;
    case MAIN_MENU:
      _MainMenu();
      break;
    case 11:
      m_MenuAlpha.Set(255, 0, kMenuFrames);
      m_MainGroup.Close();
      m_State = 12;
      break;
    case 12:
      m_MenuAlpha.Increment();
      if (!m_MenuAlpha.IsEnd()) break;
      // The rows go back to their start only when the fade has ended, so they do not jump in
      // sight.
      for (int i = 0; i < kMainCount; ++i) _PlaceButton(m_MainButton[i], i, RowStartX(i));
      m_State = PROMPT_WAIT;
      break;
    case 20:
      _StartMenu(kExtraCount, m_ExtraButton);
      for (int i = 0; i < kMainCount; ++i)
        if (i != EXTRAS) m_MainButton[i].Disable();
      // EXTRAS stays enabled and checked to mark the open submenu; state 23 unchecks it.
      m_MainButton[EXTRAS].Check();
      for (auto& button : m_ExtraButton) button.Uncheck();
      m_MainGroup.m_State = BUTTON_GROUP_CLOSED;
      m_ExtraGroup.m_State = BUTTON_GROUP_OPEN;
      m_State = 21;
      break;
    case 21:
      if (_SlideRows(kExtraCount)) m_State = EXTRAS_MENU;
      break;
    case EXTRAS_MENU:
      _ExtrasMenu();
      break;
    case 23:
      for (auto& button : m_MainButton) button.Uncheck();
      for (auto& button : m_ExtraButton) button.Disable();
      m_ExtraGroup.m_State = BUTTON_GROUP_CLOSED;
      m_MainGroup.m_State = BUTTON_GROUP_OPEN;
      m_State = MAIN_MENU;
      break;
    // LEAVING has no case: after a new game is chosen, the state stays put while the jump fades.
    default:
      break;
  }
}

void CTitleScene::_Intro() {
  switch (m_State) {
    case 0:
      m_Timer.Set(0, 30, 30);
      for (auto& layer : m_LayerAlpha) layer.Set(0, 255, 20);
      for (int k = 0; k < 3; ++k) m_Delay[k].Set(0, 10 * (k + 1), 10 * (k + 1));
      m_State = 1;
      break;
    case 1: {
      bool shown = true;
      // The delays of 10, 20 and 30 frames stagger the fades of 20 frames, so the third layer is
      // full after about 50.
      for (int k = 0; k < 3; ++k) {
        m_Delay[k].Increment();
        if (m_Delay[k].IsEnd()) m_LayerAlpha[k].Increment();
        shown = shown && m_LayerAlpha[k].IsEnd();
      }
      if (shown) m_State = 2;
      break;
    }
    case 2:
      _LoadLogo();
      // The menu's alpha serves the logo here. Both logo counters wait in the next state until the
      // last layer is full, so the logo comes in about 20 frames after this.
      m_MenuAlpha.Set(0, 255, kIntroFrames);
      m_LogoX.Set(-50, 2, kIntroFrames);
      m_LayerAlpha[3].Set(0, 255, 20);
      for (int k = 0; k < 3; ++k) m_LayerAlpha[k].Set(255, 0, 20);
      m_State = 3;
      break;
    default:
      for (auto& layer : m_LayerAlpha) layer.Increment();
      if (!m_LayerAlpha[3].IsEnd()) break;
      m_LogoX.Increment();
      m_MenuAlpha.Increment();
      if (m_LogoX.IsEnd() && m_MenuAlpha.IsEnd()) m_State = 4;
      break;
  }
}

// Row i takes i + 10 frames to reach x 827: row 0 comes from 907 in 10, row 2 from 1007 in 12.
// Rows from count on keep their old values.
void CTitleScene::_StartMenu(int count, VostGameSDK4th::GameBase::CButton* buttons) {
  m_MenuAlpha.Set(0, 255, kMenuFrames);
  for (int i = 0; i < count; ++i) {
    m_Rows[i].button = &buttons[i];
    m_Rows[i].x.Set(RowStartX(i), int(kRowX), i + 10);
  }
}

bool CTitleScene::_SlideRows(int count) {
  m_MenuAlpha.Increment();
  bool done = m_MenuAlpha.IsEnd();
  for (int i = 0; i < count; ++i) {
    m_Rows[i].x.Increment();
    _PlaceButton(*m_Rows[i].button, i, m_Rows[i].x.GetValue());
    done = done && m_Rows[i].x.IsEnd();
  }
  return done;
}

void CTitleScene::_MainMenu() {
  CApp* app = GetOwner();
  for (int i = 0; i < kMainCount; ++i) {
    auto& button = m_MainButton[i];
    if (button.IsEnter()) app->PlaySystemSound2();
    if (!button.IsOnCheck()) continue;
    app->PlaySystemSound0();
    switch (i) {
      case NEW_GAME:
        app->GetConfigData().GlobalData[GLOBAL_PROLOGUE_SEEN] = 1;
        app->JumpScene(SCENE_JUMP_TO_GAME_MAIN_SKIP_TITLE, Trans_Fade, kTitleLeaveFrames);
        m_State = LEAVING;
        // Leaves at once, so neither a later button nor the cancel key can change LEAVING.
        return;
      case LOAD:
        app->PushScene(SCENE_DATA_LOAD, kTitleLoadFrames);
        break;
      case EXTRAS:
        m_State = 20;
        break;
      case SETTINGS:
        app->PushScene(SCENE_SETTINGS, kPushFrames);
        break;
      case WEB_PAGE:
        _OpenWebPage();
        break;
      // Exit is the row left over; a new row without its own case would ask the exit question too.
      default:
        m_Confirm->Open(kExitMessage);
        break;
    }
  }
  // The state is tested again because EXTRAS may have set 20 above, which a cancel in the same
  // frame would overwrite with 11.
  if (m_State == MAIN_MENU && _CancelPushed() && !m_Confirm->IsMoving()) {
    app->PlaySystemSound1();
    m_State = 11;
  }
}

// Without a program to open addresses the button would do nothing at all: the log says so and
// the player gets the address to open by hand.
void CTitleScene::_OpenWebPage() {
  const std::string address = "http://" + VostGameSDK4th::Base::AppFrame::CInitializerScript::GetString("DownLoadURL");
  if (::ShellExecuteOpen("open", address)) return;
  DebugLog("CTitleScene::_OpenWebPage() ホームページを開けない[%s]", address.c_str());
  const std::string text = "ホームページを開けませんでした。\nブラウザで次のアドレスを開いてください。\n" + address;
  MessageBoxA(VostGameSDK4th::Base::AppFrame::GetCurrentAppHWnd(), text.c_str(), "ホームページ", MB_OK | MB_ICONWARNING);
}

// Row i opens entry i of kExtraScenes. The state stays EXTRAS_MENU, so the same menu is there when
// the pushed scene returns.
void CTitleScene::_ExtrasMenu() {
  CApp* app = GetOwner();
  for (int i = 0; i < kExtraCount; ++i) {
    auto& button = m_ExtraButton[i];
    if (button.IsEnter()) app->PlaySystemSound2();
    if (!button.IsOnCheck()) continue;
    app->PlaySystemSound0();
    app->PushScene(kExtraScenes[i], kPushFrames);
  }
  if (_CancelPushed()) {
    app->PlaySystemSound1();
    m_State = 23;
  }
}

// Maps the sine's -1 to 1 onto 1 to 255, with 128 at 0, so the prompt does not vanish wholly at
// its faintest.
int CTitleScene::GetPromptAlpha() const {
  return int(VostGameSDK4th::Base::Math::GetSinTable16(m_PulseAngle) * 127.0f + 128.0f);
}

// The blink is two frames on and two off: timer values 0 and 1 show, 2 and 3 do not, 4 and 5 show
// again.
bool CTitleScene::IsPromptShown() {
  return m_State == 5 || m_State == PROMPT_WAIT || (m_State == PROMPT_BLINK && m_Timer.GetValue() % 4 < 2);
}

void CTitleScene::Draw() {
  const float s = GetMenuScale();
  CLinearFilterScope linear;
  DrawScenePicture(m_Background, s, 0, 0);
  for (int i = 0; i < kLayerCount; ++i)
    DrawScenePicture(m_Layer[i], s, kLayerPos[i][0], kLayerPos[i][1], m_LayerAlpha[i].GetValue());
  _DrawPrompt(s);
  DrawLowerBand(m_Band, s, GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS]);
  DrawScenePicture(m_Frame, s, 0, 0);
  m_Strip.Draw();
  if (m_State >= 3) {
    // From state 4 on the alpha is fixed: m_MenuAlpha is then used for the menus, and the logo
    // would fade along with them.
    const int alpha = m_State == 3 ? m_MenuAlpha.GetValue() : 255;
    DrawScenePicture(m_Mark, s, 6, 666, alpha);
    DrawScenePicture(m_Logo, s, float(m_LogoX.GetValue()), 8, alpha);
  }
  if (m_State > PROMPT_BLINK && m_State != 11 && m_State != 12) DrawScenePicture(m_HintPlate, s, kHoverX, kNoteY);
  // The buttons' frames under the captions, which name them.
  const D3DMATRIX scale = Scaling(s, s);
  for (auto* group : {&m_MainGroup, &m_ExtraGroup}) group->DrawTransform(scale);
  _DrawCaptions(s);
  for (auto* group : {&m_MainGroup, &m_ExtraGroup}) group->DrawEffectTransform(scale);
  m_Confirm->Draw();
}

void CTitleScene::_DrawPrompt(float s) {
  if (!IsPromptShown()) return;
  const int alpha = m_State == PROMPT_BLINK ? 255 : GetPromptAlpha();
  DrawScenePicture(m_Prompt, s, 597, 387, alpha);
}

// The captions ride on their rows, which get their places only as a menu starts to slide in
// (states 8 and 20): until then they show the menu that was open, never a row without a place.
void CTitleScene::_DrawCaptions(float s) {
  const bool main = (m_State >= 9 && m_State <= 12) || m_State == 20 || m_State == LEAVING;
  const bool extras = m_State >= 21 && m_State <= 23;
  if (!main && !extras) return;
  auto& cells = main ? m_MainCaptionCells : m_ExtraCaptionCells;
  const int count = main ? kMainCount : kExtraCount;
  for (int i = 0; i < count; ++i)
    cells.DrawTransform(DesignPlacement(float(m_Rows[i].x.GetValue()), RowY(i), s), 0, 0, AlphaColor(m_MenuAlpha.GetValue()), i, 0);
}

}  // namespace Velmora
