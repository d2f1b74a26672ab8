#include "game/menu/ConfigScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/gamebase/texture/TextureFilter.h"

#include <algorithm>

namespace Velmora {

namespace {

using namespace VostGameSDK4th;
using GameBase::MatrixProduct;
using GameBase::Scaling;
using GameBase::SetCurrentTextureFilter;
using GameBase::Translation;

constexpr int kPoint = 1, kLinear = 2;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr int kGuardFrames = 30;
constexpr int kCaptionFrames = 15;

// The voice-type volumes start at type 0 in the first group and at type 10 in the second.
constexpr int kVoiceVolume = CONFIG_VOICE_TYPE_VOLUME, kSecondVolume = CONFIG_SECOND_VOICE_TYPE_VOLUME + 10;

const PlainButtonLayout kDisplayLayouts[] = {
    {0, 257, 127, 0, BUTTON_RADIO},  {1, 376, 127, 0, BUTTON_RADIO},  {2, 257, 155, 1, BUTTON_RADIO},
    {3, 376, 155, 1, BUTTON_RADIO},  {4, 211, 183, 2, BUTTON_RADIO},  {5, 317, 183, 2, BUTTON_RADIO},
    {6, 423, 183, 2, BUTTON_RADIO},  {7, 211, 211, 2, BUTTON_RADIO},  {8, 317, 211, 2, BUTTON_RADIO},
    {9, 423, 211, 2, BUTTON_RADIO},  {10, 257, 239, 3, BUTTON_RADIO}, {11, 376, 239, 3, BUTTON_RADIO},
    {10, 257, 267, 4, BUTTON_RADIO}, {11, 376, 267, 4, BUTTON_RADIO}, {10, 257, 351, 6, BUTTON_RADIO},
    {11, 376, 351, 6, BUTTON_RADIO}, {10, 257, 379, 7, BUTTON_RADIO}, {11, 376, 379, 7, BUTTON_RADIO},
};
const PlainButtonLayout kPlayLayouts[] = {
    {0, 793, 127, 11, BUTTON_RADIO}, {1, 912, 127, 11, BUTTON_RADIO}, {2, 743, 155, 12, BUTTON_RADIO},
    {3, 853, 155, 12, BUTTON_RADIO}, {4, 959, 155, 12, BUTTON_RADIO}, {5, 793, 183, 12, BUTTON_RADIO},
    {6, 912, 183, 12, BUTTON_RADIO}, {7, 793, 211, 13, BUTTON_RADIO}, {8, 912, 211, 13, BUTTON_RADIO},
};
const PlainButtonLayout kVoiceLayouts[] = {
    {0, 793, 519, 18, BUTTON_RADIO},  {1, 912, 519, 18, BUTTON_RADIO},  {0, 793, 547, 19, BUTTON_RADIO},
    {1, 912, 547, 19, BUTTON_RADIO},  {2, 668, 575, 20, BUTTON_TOGGLE}, {3, 774, 575, 20, BUTTON_TOGGLE},
    {4, 880, 575, 20, BUTTON_TOGGLE}, {5, 986, 575, 20, BUTTON_TOGGLE},
};
const PlainButtonLayout kTestSoundLayouts[] = {
    {0, 893, 298, -1, BUTTON_TOGGLE}, {0, 893, 354, -1, BUTTON_TOGGLE},
    {0, 893, 410, -1, BUTTON_TOGGLE}, {0, 893, 466, -1, BUTTON_TOGGLE},
};
const PlainButtonLayout kStepLayouts[] = {
    {0, 60, 320, -1, BUTTON_PUSH},  {1, 500, 320, -1, BUTTON_PUSH},  {0, 60, 517, -1, BUTTON_PUSH},
    {1, 500, 517, -1, BUTTON_PUSH}, {0, 60, 573, -1, BUTTON_PUSH},   {1, 500, 573, -1, BUTTON_PUSH},
    {0, 60, 629, -1, BUTTON_PUSH},  {1, 500, 629, -1, BUTTON_PUSH},  {0, 596, 320, -1, BUTTON_PUSH},
    {1, 1036, 320, -1, BUTTON_PUSH}, {0, 596, 376, -1, BUTTON_PUSH}, {1, 1036, 376, -1, BUTTON_PUSH},
    {0, 596, 432, -1, BUTTON_PUSH}, {1, 1036, 432, -1, BUTTON_PUSH}, {0, 596, 488, -1, BUTTON_PUSH},
    {1, 1036, 488, -1, BUTTON_PUSH},
};
const PlainButtonLayout kOptionLayouts[] = {{0, 112, 407, -1, BUTTON_TOGGLE}};
const PlainButtonLayout kExtraLayouts[] = {{0, 792, 637, -1, BUTTON_RADIO}, {1, 912, 637, -1, BUTTON_RADIO}};
// The CG-variant pair moves down by 60 when the extra-content pair is shown above it.
const PlainButtonLayout kVariantLayouts[] = {{0, 793, 623, -1, BUTTON_RADIO}, {1, 912, 623, -1, BUTTON_RADIO}};
constexpr float kVariantShift = 60;

struct SystemButtonLayout {
  float x, y, captionX, captionY;
};
constexpr SystemButtonLayout kSystemLayouts[3] = {{620, 29, 490, 78}, {770, 29, 640, 78}, {920, 29, 790, 78}};
enum { kDefaultsButton, kCancelButton, kBackButton };
// The display group: screen modes, the six window sizes in size-index order, then an on and an off
// button for each of kSwitches.
enum DisplayButton : int {
  kWindowedButton = 0,
  kFullScreenButton = 1,
  kFullScreen16Button = 2,
  kFullScreen32Button = 3,
  kFirstSizeButton = 4,
  kLastSizeButton = kFirstSizeButton + kWindowSizeCount - 1,
  kFirstSwitchButton = 10,
};
constexpr int kSwitches[4] = {CONFIG_EFFECTS, CONFIG_TIMED_WAITS, CONFIG_CONFIRMATIONS, CONFIG_CAPTIONS};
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
constexpr int kRightClickValues[5] = {0, 2, 1, 3, 4};
// The voice group: the second voice group on and off, the voice stop on and off, all voices off, then
// one mute per voice type.
enum VoiceButton : int {
  kSecondVoicesOnButton = 0,
  kSecondVoicesOffButton = 1,
  kVoiceStopOnButton = 2,
  kVoiceStopOffButton = 3,
  kAllVoicesOffButton = 4,
  kFirstTypeMuteButton = 5,
};

// Caption pictures, their cell counts and the design positions of their cells.
struct CaptionSheet {
  const char* picture;
  int cells;
  POINT positions[8];
};
const CaptionSheet kCaptionSheets[4] = {
    {"obj\\h007_000.bmp", 8, {{24, 8}, {24, 35}, {24, 63}, {24, 119}, {24, 147}, {24, 175}, {24, 231}, {24, 259}}},
    {"obj\\h007_001.bmp", 3, {{24, 373}, {24, 429}, {24, 485}}},
    {"obj\\h007_002.bmp", 3, {{560, 7}, {560, 35}, {560, 91}}},
    {"obj\\h007_003.bmp", 7, {{560, 177}, {560, 233}, {560, 289}, {560, 345}, {560, 373}, {560, 401}, {560, 429}}},
};

struct SliderLayout {
  int config, maximum, caption;
  float trackX, trackY, fillX, fillY, knobY;
  float digitX[3], digitY;
  int unitsPerValue;
  float dragOrigin;
};
constexpr SliderLayout kSliderLayouts[CConfigScene::kSliders] = {
    {6, 100, 5, 85, 325, 89, 329, 321, {427, 449, 468}, 299, 4, 76},
    {4, 100, 8, 85, 522, 89, 526, 518, {427, 449, 468}, 496, 4, 76},
    {5, 100, 9, 85, 578, 89, 582, 574, {427, 449, 468}, 552, 4, 76},
    {12, 200, 10, 85, 634, 89, 638, 630, {427, 449, 468}, 608, 2, 76},
    {8, 100, 14, 621, 325, 625, 329, 321, {953, 971, 989}, 299, 4, 612},
    {9, 100, 15, 621, 381, 625, 385, 377, {953, 971, 989}, 355, 4, 612},
    {10, 100, 16, 621, 437, 625, 441, 433, {953, 971, 989}, 411, 4, 612},
    {199, 100, 17, 621, 493, 625, 497, 489, {953, 971, 989}, 467, 4, 612},
};
constexpr float kDragGrip = 12.5f;

struct TestSoundFile {
  const char* file;
  int volumeConfig;
};
constexpr TestSoundFile kTestSoundFiles[CConfigScene::kTestSounds] = {
    {"bgm\\m01.ogg", CONFIG_BGM_VOLUME},
    {"se\\se_114b.ogg", CONFIG_SE_VOLUME},
    {"voice\\qul0_0253.ogg", CONFIG_VOICE_VOLUME},
    {"voice\\qul9_0000.ogg", CONFIG_SECOND_VOICE_VOLUME}};
constexpr int kBgmChannels = 10, kSecondVoiceChannels = 30, kBgmGroup = 0, kSecondVoiceGroup = 3;

// Background names carrying a variant mark at characters 10..16, and the character that flips it.
constexpr size_t kMarkAt = 10, kMarkLength = 7, kVariantChar = 14;
constexpr int kBackgroundLayer = 99;

D3DMATRIX Placed(float s, float x, float y) { return MatrixProduct(Scaling(s, s), Translation(x * s, y * s)); }

// The index 0..5 of a window type; -1 for other codes.
int WindowIndex(int type) {
  for (int k = 0; k < kWindowSizeCount; ++k)
    if (kWindowSizes[k].type == type) return k;
  return -1;
}
int AspectGroup(int index) { return index / 3; }
int SizeIndex(int index) { return index % 3; }

void SetChecked(IButton& button, bool checked) {
  if (checked) button.Check();
  else button.Uncheck();
}

void SetCaption(GameBase::CFadeMotionTexture& caption, Base::Graphics::Graphics3D::CTextureMulti& picture, int cells,
                int cell, float x, float y, float s) {
  caption.SetTexture(&picture);
  const SIZE size = picture.GetSize();
  const LONG w = cells > 0 ? size.cx / cells : size.cx;
  caption.SetSrcRect(RECT{w * cell, 0, w * (cell + 1), size.cy});
  caption.SetAlpha(255);
  caption.SetFrame(kCaptionFrames);
  caption.SetPosition(ScaleToPixels(x, s), ScaleToPixels(y, s));
}

}  // namespace

void CPlainButtonSet::Load(const char* picture) { LoadScenePicture(m_Picture, picture); }

void CPlainButtonSet::Create(std::span<const PlainButtonLayout> layouts, int columns, float s) {
  m_Buttons.clear();
  for (const PlainButtonLayout& layout : layouts) {
    auto button = std::make_unique<GameBase::CButton>();
    const int c = layout.column;
    button->Create(&m_Picture, columns, 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    button->SetAutoUncheck(layout.behaviour == BUTTON_PUSH);
    button->SetEnableCheck(true);
    button->SetEnableUncheck(layout.behaviour == BUTTON_TOGGLE);
    PlaceMenuButton(*button, layout.x, layout.y, s);
    m_Buttons.push_back(std::move(button));
  }
}

void CPlainButtonSet::Release() {
  for (auto& button : m_Buttons) button->Release();
  m_Buttons.clear();
  m_Picture.Release();
}

CConfigScene::~CConfigScene() {
  if (CApp* app = GetOwner(); app && m_Listening) app->GetConfigData().RemoveNotifyUpdateConfig(this);
  m_ConfirmationWindow.reset();
  if (m_Registered) CChangeWindowManager::GetInstance().Unregister(this);
  _StopTestSounds();
}

bool CConfigScene::_HasExtra() { return (GetOwner()->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] & CONTENT_EXTRA) != 0; }

int& CConfigScene::_Config(int index) { return GetOwner()->GetConfigData().ConfigData[size_t(index)]; }

void CConfigScene::Initialize() {
  CChangeWindowManager::GetInstance().Register(this);
  m_Registered = true;
  m_PendingDisplay = -1;
  _Build(true);
}

// Steps shared by the first build and the rebuild after a window-type change.
void CConfigScene::_Build(bool firstTime) {
  CApp* app = GetOwner();
  m_Scale = GetMenuScale();
  m_ConfirmationWindow = std::make_unique<CConfirmationWindow>(app);
  m_MenuBar.SetOwner(app);
  m_MenuBar.m_Confirm = m_ConfirmationWindow.get();
  m_MenuBar.Initialize();
  m_MenuBar.m_Buttons.m_Buttons[5].button->Check();
  _LoadImages();
  _CreateSystemButtons();
  const float s = m_Scale;
  m_Display.Create(kDisplayLayouts, 12, s);
  m_Play.Create(kPlayLayouts, 9, s);
  m_Voice.Create(kVoiceLayouts, 6, s);
  m_TestSound.Create(kTestSoundLayouts, 1, s);
  m_Step.Create(kStepLayouts, 2, s);
  m_Option.Create(kOptionLayouts, 1, s);
  if (_HasExtra()) m_Extra.Create(kExtraLayouts, 2, s);
  _CreateCaptions();
  _FillButtonGroups();
  _LimitDisplayChoices();
  SetChecked(m_Option[0], _Config(CONFIG_START_SCREEN) != 1);
  for (CButtonManager* group : _Groups()) {
    group->SetOwner(app);
    group->m_State = BUTTON_GROUP_OPEN;
  }
  m_OptionToggle.SetOwner(app);
  m_OptionToggle.m_State = BUTTON_GROUP_OPEN;
  if (firstTime) m_Backup.Assign(app->GetConfigData());
  _SyncButtons();
  app->GetConfigData().AddNotifyUpdateConfig(this);
  m_Listening = true;
  _CheckTestSoundAvailability();
  m_SizeSelector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp");
  CreateMenuScrollStrip(m_ScrollStrip, s);
}

ScenePictureFiles CConfigScene::ScenePictures() {
  return {kMenuBackgroundPicture,   kMenuFramePicture,        "obj\\h000_000.bmp",     "obj\\h001_000.bmp",
          "obj\\h003_000.bmp",      "obj\\h004_000.bmp",      "obj\\h005_000.bmp",     "obj\\a001_003.bmp",
          "obj\\h006_000.bmp",      "obj\\h007_004.bmp",      "obj\\h001_001.bmp",     "obj\\h004_001.bmp",
          "obj\\h005_002.bmp",      "obj\\h005_001.bmp",      "obj\\h002_003.bmp",     "obj\\a001_004.bmp",
          kCaptionSheets[0].picture, kCaptionSheets[1].picture, kCaptionSheets[2].picture, kCaptionSheets[3].picture,
          "obj\\h002_001.bmp",      "obj\\h002_002.bmp",      "obj\\h002_000.bmp",     "obj\\h002_004.bmp"};
}

void CConfigScene::_LoadImages() {
  LoadScenePictures({&m_Background, &m_Overlay, &m_Frame, &m_Panels[0], &m_Panels[1], &m_Panels[2], &m_Panels[3],
                     &m_SystemFrame, &m_SystemLabels, &m_SystemCaptionPicture, &m_Display.m_Picture,
                     &m_Play.m_Picture, &m_Voice.m_Picture, &m_TestSound.m_Picture, &m_Step.m_Picture,
                     &m_Option.m_Picture, &m_CaptionPictures[0], &m_CaptionPictures[1], &m_CaptionPictures[2],
                     &m_CaptionPictures[3], &m_Track, &m_Fill, &m_Knob, &m_DigitPicture},
                    ScenePictures());
  if (_Config(CONFIG_ASPECT_CLASS) == 1) LoadScenePicture(m_Band, "obj\\n000_000.bmp");
  if (_HasExtra()) {
    LoadScenePicture(m_ExtraPanel, "sys_4\\obj\\o000_000.bmp");
    m_Extra.Load("sys_4\\obj\\o000_001.bmp");
    LoadScenePicture(m_ExtraCaptionPicture, "sys_4\\obj\\o000_002.bmp");
  }
  m_Digits = GameBase::CDivideTexture(&m_DigitPicture, 10, 1);
}

void CConfigScene::_CreateSystemButtons() {
  const SIZE client = GetMenuClientSize();
  for (int i = 0; i < 3; ++i) {
    GameBase::CButton3& button = m_System[i];
    button.SetMode(1);
    button.SetScreenSize(client.cx, client.cy);
    button.Create(&m_SystemFrame, 1, 5, &m_SystemLabels, 3, 1, i, 0, false);
    button.SetAutoUncheck(true);
    button.SetEnableCheck(true);
    button.SetEnableUncheck(false);
    PlaceMenuButton(button, kSystemLayouts[i].x, kSystemLayouts[i].y, m_Scale);
  }
}

void CConfigScene::_CreateCaptions() {
  const float s = m_Scale;
  for (int i = 0; i < 3; ++i)
    SetCaption(m_SystemCaptions[i], m_SystemCaptionPicture, 3, i, kSystemLayouts[i].captionX, kSystemLayouts[i].captionY, s);
  int index = 0;
  for (int sheet = 0; sheet < 4; ++sheet)
    for (int cell = 0; cell < kCaptionSheets[sheet].cells; ++cell, ++index) {
      const POINT at = kCaptionSheets[sheet].positions[cell];
      SetCaption(m_Captions[index], m_CaptionPictures[sheet], kCaptionSheets[sheet].cells, cell, float(at.x),
                 float(at.y), s);
    }
  if (_HasExtra()) SetCaption(m_ExtraCaption, m_ExtraCaptionPicture, 1, 0, 584, 524, s);
  LoadScenePicture(m_VariantPanel, "obj\\o000_100.bmp");
  m_Variant.Load("obj\\o000_101.bmp");
  LoadScenePicture(m_VariantCaptionPicture, "obj\\o000_102.bmp");
  PlainButtonLayout variant[2] = {kVariantLayouts[0], kVariantLayouts[1]};
  if (_HasExtra())
    for (PlainButtonLayout& layout : variant) layout.y += kVariantShift;
  m_Variant.Create(variant, 2, s);
  SetCaption(m_VariantCaption, m_VariantCaptionPicture, 1, 0, 584, 524, s);
}

void CConfigScene::_FillButtonGroups() {
  for (int i = 0; i < 3; ++i) m_SystemButtons.AddButton(&m_System[i], &m_SystemCaptions[i]);
  auto fill = [&](CButtonManager& group, CPlainButtonSet& set, std::span<const PlainButtonLayout> layouts,
                  CMotionTextureBase* shared) {
    for (size_t i = 0; i < set.size(); ++i)
      group.AddButton(&set[i], layouts[i].caption >= 0 ? &m_Captions[layouts[i].caption] : shared);
  };
  fill(m_DisplayButtons, m_Display, kDisplayLayouts, nullptr);
  fill(m_PlayButtons, m_Play, kPlayLayouts, nullptr);
  fill(m_VoiceButtons, m_Voice, kVoiceLayouts, nullptr);
  fill(m_TestSoundButtons, m_TestSound, kTestSoundLayouts, nullptr);
  fill(m_StepButtons, m_Step, kStepLayouts, nullptr);
  m_OptionToggle.AddButton(&m_Option[0], nullptr, nullptr);
  if (_HasExtra()) fill(m_ExtraButtons, m_Extra, kExtraLayouts, &m_ExtraCaption);
  fill(m_VariantButtons, m_Variant, kVariantLayouts, &m_VariantCaption);
}

std::vector<CButtonManager*> CConfigScene::_Groups() {
  std::vector<CButtonManager*> groups = {&m_SystemButtons, &m_DisplayButtons, &m_PlayButtons,
                                         &m_VoiceButtons,  &m_TestSoundButtons, &m_StepButtons};
  if (_HasExtra()) groups.push_back(&m_ExtraButtons);
  groups.push_back(&m_VariantButtons);
  return groups;
}

void CConfigScene::_CheckTestSoundAvailability() {
  CApp* app = GetOwner();
  GameLibrary::CTalkManager* talk = app->m_pTalkManager;
  for (int i = 0; i < kBgmChannels; ++i) {
    const bool main = talk && talk->GetSoundManager().IsPlaying(kBgmGroup, i) &&
                      talk->GetSoundManager().GetVolume(kBgmGroup, i) != 0;
    const bool replay = app->m_pPlayViewTalkManager && app->m_pPlayViewTalkManager->GetSoundManager().IsPlaying(kBgmGroup, i);
    if (main || replay) {
      m_TestSound[0].Disable();
      break;
    }
    if (app->m_BgmSound.IsPlay()) m_TestSound[0].Disable();
  }
  for (int i = 0; talk && i < kSecondVoiceChannels; ++i) {
    if (talk->GetSoundManager().IsPlaying(kSecondVoiceGroup, i) && talk->GetSoundManager().GetVolume(kSecondVoiceGroup, i) != 0) {
      m_TestSound[3].Disable();
      break;
    }
  }
}

void CConfigScene::Restore() {
  for (CButtonManager* group : {&m_SystemButtons, &m_DisplayButtons, &m_PlayButtons, &m_VoiceButtons, &m_StepButtons})
    group->Restore();
  m_OptionToggle.Restore();
  for (const SliderLayout& slider : kSliderLayouts) m_Captions[slider.caption].Restore();
  const int selected = _Config(CONFIG_CHOSEN_WINDOW_TYPE);
  const int index = WindowIndex(selected);
  if (_Config(CONFIG_SCREEN_MODE) == 0 && index >= 0) {
    _Config(CONFIG_SIZE_CLASS) = SizeIndex(index);
    GetOwner()->m_NextWindowType = selected;
    _Config(CONFIG_SCREEN_MODE) = 0;
    _LimitWindowChoices();
  }
  _SyncButtons();
}

void CConfigScene::OnPreChangeWindow() {
  CApp* app = GetOwner();
  // The talk managers, the other listeners, are deleted and made again by the change.
  app->GetConfigData().RemoveNotifyUpdateConfig(this);
  m_Listening = false;
  m_ConfirmationWindow.reset();
  m_MenuBar.m_Confirm = nullptr;
  _ReleasePage();
  m_MenuBar.Release();
}

void CConfigScene::_ReleasePage() {
  for (CTextureMulti* picture : {&m_Background, &m_Overlay, &m_Frame, &m_Band, &m_Panels[0], &m_Panels[1], &m_Panels[2],
                                 &m_Panels[3], &m_ExtraPanel, &m_VariantPanel})
    picture->Release();
  for (CButtonManager* group : {&m_SystemButtons, &m_DisplayButtons, &m_PlayButtons, &m_VoiceButtons,
                                &m_TestSoundButtons, &m_StepButtons, &m_ExtraButtons, &m_VariantButtons}) {
    group->m_Buttons.clear();
    group->m_State = BUTTON_GROUP_CLOSED;
  }
  m_OptionToggle.Clear();
  for (auto& button : m_System) button.Release();
  for (CPlainButtonSet* set : {&m_Display, &m_Play, &m_Voice, &m_TestSound, &m_Step, &m_Option, &m_Extra, &m_Variant})
    set->Release();
  for (auto& caption : m_SystemCaptions) caption.Release();
  for (auto& caption : m_Captions) caption.Release();
  m_ExtraCaption.Release();
  m_VariantCaption.Release();
  for (CTextureMulti* picture : {&m_SystemFrame, &m_SystemLabels, &m_SystemCaptionPicture, &m_CaptionPictures[0],
                                 &m_CaptionPictures[1], &m_CaptionPictures[2], &m_CaptionPictures[3],
                                 &m_ExtraCaptionPicture, &m_VariantCaptionPicture, &m_Track, &m_Fill, &m_Knob,
                                 &m_DigitPicture})
    picture->Release();
  m_Digits = GameBase::CDivideTexture();
}

void CConfigScene::OnReloadWindow() {
  ::DebugTrace("ConfigSceneリリース");
  m_PendingDisplay = -1;
  _Build(false);
  ::DebugTrace("ConfigScene読み込み終了");
}

void CConfigScene::OnUpdateConfig(GameLibrary::CConfigData* config) {
  for (int n = 0; n < kTestSounds; ++n)
    m_TestSounds[n].SetVolumeLinear(config->ConfigData[size_t(kTestSoundFiles[n].volumeConfig)] * 10);
  _SyncButtons();
}

// ---- per-frame input ----

void CConfigScene::Update() {
  CApp* app = GetOwner();
  m_MenuBar.Update();
  const bool closed = m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED;
  if (closed) m_ScrollStrip.Update();
  if (app->m_pTalkManager) app->m_pTalkManager->StopMessageVoices();
  if (app->IsSceneBusy()) return;
  const POINT mouse = app->GetMouse().GetPos();
  const bool click = app->GetVirtualKey().IsPush(GK_OK);
  m_ConfirmationWindow->UpdateCursor(click, mouse.x, mouse.y);
  m_ConfirmationWindow->Update();
  const bool open = m_ConfirmationWindow->m_State != CONFIRMATION_CLOSED;
  _UpdateGroups(open ? false : click, open ? POINT{kOffScreenCursor, kOffScreenCursor} : mouse);
  for (const SliderLayout& slider : kSliderLayouts) m_Captions[slider.caption].Update();
  bool underCursor = false;
  for (CButtonManager* group : _Groups()) {
    if (group == &m_SystemButtons) continue;
    for (const BUTTON_ENTRY& entry : group->m_Buttons) {
      if (entry.button->IsEnter()) app->PlaySystemSound2();
      if (entry.button->IsOver() || entry.button->IsOnCheck()) underCursor = true;
    }
  }
  for (const BUTTON_ENTRY& entry : m_SystemButtons.m_Buttons)
    if (entry.button->IsEnter()) app->PlaySystemSound2();
  if (_SystemActions()) return;
  _DisplayActions();
  _PlayActions();
  _VoiceActions();
  _StepActions();
  _TestSoundActions();
  _OptionAndExtraActions();
  _VariantActions();
  if (m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED) _Sliders(mouse, underCursor);
  _SizePreview(mouse);
}

void CConfigScene::_UpdateGroups(bool click, POINT cursor) {
  for (CButtonManager* group : _Groups()) group->UpdateCursor(click, cursor.x, cursor.y);
  m_OptionToggle.UpdateCursor(click, cursor.x, cursor.y);
  for (CButtonManager* group : _Groups()) group->Update();
  m_OptionToggle.Update();
}

void CConfigScene::_Apply(bool sync) {
  GetOwner()->ApplyConfig();
  if (sync) _SyncButtons();
}

void CConfigScene::_PopScene() {
  GetOwner()->PopScene();
  _StopTestSounds();
}

bool CConfigScene::_SystemActions() {
  CApp* app = GetOwner();
  for (int i = 0; i < 3; ++i) {
    if (m_System[i].IsOnCheck()) {
      app->PlaySystemSound0();
      if (i == kDefaultsButton) {
        if (_Config(CONFIG_KEY_SWAP) == 1) _SetKeys(false);
        app->GetConfigData().SetDefaultConfig();
        const int first = app->GetConfigData().GlobalData[GLOBAL_FIRST_START_SIZE];
        if (first >= 0 && first < kWindowSizeCount) _RequestWindowIndex(first);
        _StopTestSounds();
        _Apply();
      } else if (i == kCancelButton) {
        if (m_Backup.ConfigData[CONFIG_KEY_SWAP] != _Config(CONFIG_KEY_SWAP))
          _SetKeys(m_Backup.ConfigData[CONFIG_KEY_SWAP] != 0);
        const int backupIndex = WindowIndex(m_Backup.ConfigData[CONFIG_CHOSEN_WINDOW_TYPE]);
        if (_Config(CONFIG_WINDOW_TYPE) != m_Backup.ConfigData[CONFIG_CHOSEN_WINDOW_TYPE] && backupIndex >= 0) {
          const int mode = m_Backup.ConfigData[CONFIG_SCREEN_MODE];
          if (mode == 0 || mode == 16 || mode == 32) m_PendingDisplay = backupIndex + kWindowSizeCount * (mode / 16);
        }
        app->GetConfigData().Assign(m_Backup);
        if (m_PendingDisplay >= 0) {
          _Config(CONFIG_WINDOW_TYPE) = -1;
          app->m_NextWindowType = kWindowSizes[m_PendingDisplay % kWindowSizeCount].type;
          _Config(CONFIG_SCREEN_MODE) = 16 * (m_PendingDisplay / kWindowSizeCount);
        }
        _LimitWindowChoices();
        _SyncButtons();
        app->ApplyConfig();
      } else {
        _PopScene();
      }
      app->m_Mouse.SetGuardFrame(kGuardFrames);
      app->m_Keyboard.SetGuardFrame(kGuardFrames);
    }
    if (app->GetVirtualKey().IsPush(GK_NO) && m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED) {
      app->PlaySystemSound1();
      _PopScene();
      return true;
    }
  }
  return false;
}

// Defaults' window: the first-start type in windowed mode.
void CConfigScene::_RequestWindowIndex(int index) {
  _Config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[index].type;
  _Config(CONFIG_ASPECT_CLASS) = AspectGroup(index);
  _Config(CONFIG_SIZE_CLASS) = SizeIndex(index);
  _Config(CONFIG_SCREEN_MODE) = 0;
  GetOwner()->m_NextWindowType = kWindowSizes[index].type;
}

void CConfigScene::_SetKeys(bool swapped) {
  CApp* app = GetOwner();
  auto& keys = app->GetVirtualKey();
  keys.Unbind(GK_OK, &app->m_Keyboard);
  keys.Unbind(GK_NO, &app->m_Keyboard);
  keys.Bind(GK_OK, &app->m_Keyboard, swapped ? VK_RETURN : VK_SPACE);
  keys.Bind(GK_NO, &app->m_Keyboard, swapped ? VK_SPACE : VK_RETURN);
}

void CConfigScene::_DisplayActions() {
  CApp* app = GetOwner();
  for (int k = 0; k < int(m_Display.size()); ++k) {
    if (!m_Display[size_t(k)].IsOnCheck()) continue;
    app->PlaySystemSound0();
    const int current = WindowIndex(_Config(CONFIG_WINDOW_TYPE));
    if (k == kWindowedButton) {
      const int selected = WindowIndex(_Config(CONFIG_CHOSEN_WINDOW_TYPE));
      if (selected >= 0) {
        _Config(CONFIG_SIZE_CLASS) = SizeIndex(selected);
        app->m_NextWindowType = _Config(CONFIG_CHOSEN_WINDOW_TYPE);
        _Config(CONFIG_SCREEN_MODE) = 0;
        _LimitWindowChoices();
      }
    } else if (k <= kFullScreen32Button) {
      if (current >= 0) {
        _LimitFullScreenChoices();
        _Config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[current].type;
        _Config(CONFIG_SIZE_CLASS) = SizeIndex(current);
        app->m_NextWindowType = kWindowSizes[current].type;
        _Config(CONFIG_SCREEN_MODE) = k == kFullScreen16Button ? 16 : 32;
      }
    } else if (k <= kLastSizeButton) {
      _StopTestSounds();
      const int index = k - kFirstSizeButton;
      _LimitDisplayChoices();
      _Config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[index].type;
      _Config(CONFIG_ASPECT_CLASS) = AspectGroup(index);
      _Config(CONFIG_SIZE_CLASS) = SizeIndex(index);
      if (!app->IsFullScreen()) {
        app->m_NextWindowType = kWindowSizes[index].type;
        _Config(CONFIG_SCREEN_MODE) = 0;
      } else if (_Config(CONFIG_SCREEN_MODE) == 16 || _Config(CONFIG_SCREEN_MODE) == 32) {
        app->m_NextWindowType = kWindowSizes[index].type;
      }
    } else {
      const int place = k - kFirstSwitchButton;
      _Config(kSwitches[place / 2]) = (place % 2 == 0) ? 1 : 0;
    }
    app->m_Mouse.SetGuardFrame(kGuardFrames);
    app->m_Keyboard.SetGuardFrame(kGuardFrames);
    _Apply();
  }
}

void CConfigScene::_PlayActions() {
  CApp* app = GetOwner();
  for (int k = 0; k < int(m_Play.size()); ++k) {
    if (!m_Play[size_t(k)].IsOnCheck()) continue;
    app->PlaySystemSound0();
    if (k <= kSkipAllButton) {
      _Config(CONFIG_SKIP_READ_ONLY) = k == kSkipReadOnlyButton ? 1 : 0;
    } else if (k <= kLastRightClickButton) {
      _Config(CONFIG_RIGHT_CLICK) = kRightClickValues[k - kFirstRightClickButton];
    } else {
      _Config(CONFIG_KEY_SWAP) = k == kSwappedKeysButton ? 1 : 0;
      _SetKeys(k == kSwappedKeysButton);
    }
    _Apply();
  }
}

void CConfigScene::_VoiceActions() {
  CApp* app = GetOwner();
  auto voice = [&](int t) -> int& { return _Config(kVoiceVolume + t); };
  auto second = [&](int t) -> int& { return _Config(kSecondVolume + t); };
  // The all-voices switch covers voice types 0 to 3 both ways.
  auto setAll = [&](int value) {
    for (int t = 0; t < 4; ++t) voice(t) = second(t) = value;
  };
  for (int k = 0; k < int(m_Voice.size()); ++k) {
    IButton& button = m_Voice[size_t(k)];
    const int t = k - kFirstTypeMuteButton;
    if (button.IsOnCheck()) {
      app->PlaySystemSound0();
      if (k == kSecondVoicesOnButton) {
        _Config(CONFIG_SECOND_VOICES_ON) = 1;
        if (_Config(CONFIG_ALL_VOICES_OFF) == 1) {
          _Config(CONFIG_ALL_VOICES_OFF) = 0;
          for (int v = 0; v < 3; ++v) voice(v) = 100;
        }
        for (int v = 0; v < 3; ++v) second(v) = voice(v) == 0 ? 0 : 100;
      } else if (k == kSecondVoicesOffButton) {
        _Config(CONFIG_SECOND_VOICES_ON) = 0;
        for (int v = 0; v < 3; ++v) second(v) = 0;
      } else if (k <= kVoiceStopOffButton) {
        _Config(CONFIG_VOICE_STOP) = k == kVoiceStopOnButton ? 1 : 0;
      } else if (k == kAllVoicesOffButton) {
        _Config(CONFIG_ALL_VOICES_OFF) = 1;
        _Config(CONFIG_SECOND_VOICES_ON) = 0;
        setAll(0);
      } else {
        voice(t) = second(t) = 0;
      }
      _Apply();
    } else if (button.IsOnUncheck()) {
      app->PlaySystemSound1();
      if (k == kAllVoicesOffButton) {
        _Config(CONFIG_ALL_VOICES_OFF) = 0;
        _Config(CONFIG_SECOND_VOICES_ON) = 1;
        setAll(100);
      } else if (_Config(CONFIG_ALL_VOICES_OFF) == 1) {
        voice(t) = second(t) = 100;
        _Config(CONFIG_ALL_VOICES_OFF) = 0;
        _Config(CONFIG_SECOND_VOICES_ON) = 1;
      } else {
        voice(t) = 100;
        if (_Config(CONFIG_SECOND_VOICES_ON) == 1) second(t) = 100;
      }
      _Apply();
    }
  }
}

void CConfigScene::_StepActions() {
  CApp* app = GetOwner();
  for (int b = 0; b < int(m_Step.size()); ++b) {
    if (!m_Step[size_t(b)].IsOnCheck()) continue;
    app->PlaySystemSound0();
    const SliderLayout& slider = kSliderLayouts[b / 2];
    int& value = _Config(slider.config);
    if (b % 2 == 0 && value > 0) --value;
    if (b % 2 == 1 && value < slider.maximum) ++value;
    _Apply();
  }
}

void CConfigScene::_TestSoundActions() {
  CApp* app = GetOwner();
  for (int n = 0; n < kTestSounds; ++n) {
    IButton& button = m_TestSound[size_t(n)];
    if (button.IsOnCheck()) {
      app->PlaySystemSound0();
      _PlayTestSound(n);
      _Apply();
    } else if (button.IsOnUncheck()) {
      app->PlaySystemSound1();
      m_TestSounds[n].Stop();
      m_TestSounds[n].Close();
      _Apply();
    }
  }
}

void CConfigScene::_PlayTestSound(int n) {
  Base::Sound::CSoundEx& sound = m_TestSounds[n];
  sound.Open(kTestSoundFiles[n].file);
  sound.SetVolumeLinear(_Config(kTestSoundFiles[n].volumeConfig) * 10);
  sound.Play(true, 0.0);
}

void CConfigScene::_StopTestSounds() {
  for (auto& sound : m_TestSounds) {
    sound.Stop();
    sound.Close();
  }
}

void CConfigScene::_OptionAndExtraActions() {
  CApp* app = GetOwner();
  IButton& option = m_Option[0];
  if (option.IsEnter()) app->PlaySystemSound2();
  if (option.IsOnCheck()) {
    app->PlaySystemSound0();
    _Config(CONFIG_START_SCREEN) = 0;
  } else if (option.IsOnUncheck()) {
    app->PlaySystemSound1();
    _Config(CONFIG_START_SCREEN) = 1;
  }
  if (!_HasExtra()) return;
  for (int k = 0; k < int(m_Extra.size()); ++k) {
    if (!m_Extra[size_t(k)].IsOnCheck()) continue;
    app->PlaySystemSound0();
    _Config(CONFIG_EXTRA_CONTENT) = k == 0 ? 1 : 0;
    _Apply();
  }
}

void CConfigScene::_VariantActions() {
  CApp* app = GetOwner();
  for (int k = 0; k < int(m_Variant.size()); ++k) {
    if (!m_Variant[size_t(k)].IsOnCheck()) continue;
    app->PlaySystemSound0();
    _Config(CONFIG_CG_VARIANT) = k == 0 ? 1 : 0;
    _SwitchBackgroundVariant(k == 0);
    _Apply();
  }
}

void CConfigScene::_SwitchBackgroundVariant(bool marked) {
  GameLibrary::CTalkManager* talk = GetOwner()->m_pTalkManager;
  if (!talk) return;
  auto& layers = talk->GetCgManager();
  const auto* record = layers.GetLiveSaveData().Find(kBackgroundLayer);
  if (!record) return;
  std::string file = record->m_FileName;
  const int x = record->m_PosX, y = record->m_PosY;
  if (file.size() < kMarkAt + kMarkLength) return;
  const std::string mark = file.substr(kMarkAt, kMarkLength);
  const bool matches = marked ? (mark == "019_104" || mark == "037_108") : (mark == "019_004" || mark == "037_008");
  if (!matches) return;
  file[kVariantChar] = marked ? '0' : '1';
  layers.DeleteImage(kBackgroundLayer, false);
  layers.LoadImage(kBackgroundLayer, false, file);
  layers.SetPosition(kBackgroundLayer, x, y);
  layers.SetBright(kBackgroundLayer, 256);
  layers.EndInMotion(kBackgroundLayer);
  talk->StartTrans(0, 0);
}

int CConfigScene::KnobX(int n) {
  const SliderLayout& slider = kSliderLayouts[n];
  const int h = m_Knob.GetSize().cx / 2;
  const float design = slider.fillX - float(h) + float(slider.unitsPerValue * _Config(slider.config));
  return ScaleToPixels(design, m_Scale);
}

void CConfigScene::_Sliders(POINT cursor, bool anyButtonUnderCursor) {
  CApp* app = GetOwner();
  const float s = m_Scale;
  const bool pushed = app->GetVirtualKey().IsPush(GK_OK);
  if (!app->GetVirtualKey().IsDown(GK_OK)) m_Dragging = false;
  const SIZE track = m_Track.GetSize(), knob = m_Knob.GetSize();
  auto inside = [&](int left, int top, int width, int height) {
    return cursor.x >= left && cursor.x < left + width && cursor.y >= top && cursor.y < top + height;
  };
  for (int n = 0; n < kSliders; ++n) {
    const SliderLayout& slider = kSliderLayouts[n];
    const int trackLeft = ScaleToPixels(slider.trackX, s), trackTop = ScaleToPixels(slider.trackY, s);
    const bool inTrack = inside(trackLeft, trackTop, ScaleToPixels(float(track.cx), s), ScaleToPixels(float(track.cy), s));
    CFadeMotionTexture& caption = m_Captions[slider.caption];
    if (inTrack) {
      if (!caption.IsVisible()) caption.StartIn();
    } else {
      caption.StartOut();
    }
    if (!pushed || anyButtonUnderCursor || m_Dragging) continue;
    const int knobLeft = KnobX(n), knobTop = ScaleToPixels(slider.knobY, s);
    if (inside(knobLeft, knobTop, ScaleToPixels(float(knob.cx), s), ScaleToPixels(float(knob.cy), s))) {
      m_Dragging = true;
      m_DragSlider = n;
      continue;
    }
    if (!inTrack) continue;
    int& value = _Config(slider.config);
    value = std::clamp(value + (cursor.x <= knobLeft ? -10 : 10), 0, slider.maximum);
    _Apply();
  }
  if (!m_Dragging) return;
  const SliderLayout& slider = kSliderLayouts[m_DragSlider];
  const int span = ScaleToPixels(float(m_Fill.GetSize().cx), s);
  // A fill picture that did not load gives no scale: the value stays.
  if (span <= 0) return;
  const int offset = cursor.x - ScaleToPixels(kDragGrip, s) - ScaleToPixels(slider.dragOrigin, s);
  _Config(slider.config) = std::clamp(offset * slider.maximum / span, 0, slider.maximum);
  _Apply(false);
}

void CConfigScene::_SizePreview(POINT cursor) {
  bool any = false;
  for (int k = kFirstSizeButton; k <= kLastSizeButton; ++k) {
    IButton& button = m_Display[size_t(k)];
    if (!button.IsHit(cursor.x, cursor.y)) continue;
    int x, y, lastX, lastY, width, height;
    button.GetPosition(&x, &y);
    m_Display[kLastSizeButton].GetPosition(&lastX, &lastY);
    m_Display[kLastSizeButton].GetSize(&width, &height);
    m_SizeSelector.Layout(k - kFirstSizeButton, 0, x, int(float(lastY) + m_Scale * float(height)));
    if (m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED) m_SizeSelector.m_Visible = true;
    any = true;
  }
  if (!any) m_SizeSelector.m_Visible = false;
  m_SizeSelector.UpdateAlpha();
}

// ---- synchronisation and limits ----

void CConfigScene::_SyncButtons() {
  if (m_Display.size() == 0) return;
  auto config = [&](int i) { return _Config(i); };
  const int mode = config(CONFIG_SCREEN_MODE);
  for (int k = kWindowedButton; k <= kLastSizeButton; ++k) {
    IButton& button = m_Display[size_t(k)];
    if (button.IsDisable()) continue;
    bool checked = false;
    if (k == kWindowedButton) checked = mode == 0;
    if (k == kFullScreenButton) checked = mode != 0;
    if (k == kFullScreen16Button) checked = mode == 16;
    if (k == kFullScreen32Button) checked = mode == 32;
    if (k >= kFirstSizeButton) checked = config(CONFIG_WINDOW_TYPE) == kWindowSizes[k - kFirstSizeButton].type;
    SetChecked(button, checked);
  }
  for (int pair = 0; pair < 4; ++pair) {
    SetChecked(m_Display[size_t(kFirstSwitchButton + 2 * pair)], config(kSwitches[pair]) != 0);
    SetChecked(m_Display[size_t(kFirstSwitchButton + 2 * pair + 1)], config(kSwitches[pair]) == 0);
  }
  SetChecked(m_Play[kSkipReadOnlyButton], config(CONFIG_SKIP_READ_ONLY) == 1);
  SetChecked(m_Play[kSkipAllButton], config(CONFIG_SKIP_READ_ONLY) != 1);
  for (int k = kFirstRightClickButton; k <= kLastRightClickButton; ++k)
    SetChecked(m_Play[size_t(k)], config(CONFIG_RIGHT_CLICK) == kRightClickValues[k - kFirstRightClickButton]);
  SetChecked(m_Play[kStandardKeysButton], config(CONFIG_KEY_SWAP) == 0);
  SetChecked(m_Play[kSwappedKeysButton], config(CONFIG_KEY_SWAP) != 0);
  SetChecked(m_Voice[kSecondVoicesOnButton], config(CONFIG_SECOND_VOICES_ON) == 1);
  SetChecked(m_Voice[kSecondVoicesOffButton], config(CONFIG_SECOND_VOICES_ON) != 1);
  SetChecked(m_Voice[kVoiceStopOnButton], config(CONFIG_VOICE_STOP) != 0);
  SetChecked(m_Voice[kVoiceStopOffButton], config(CONFIG_VOICE_STOP) == 0);
  const bool allOff = config(CONFIG_ALL_VOICES_OFF) == 1;
  SetChecked(m_Voice[kAllVoicesOffButton], allOff);
  for (int t = 0; t < 3; ++t)
    SetChecked(m_Voice[size_t(kFirstTypeMuteButton + t)], allOff || config(kVoiceVolume + t) == 0);
  SetChecked(m_Option[0], config(CONFIG_START_SCREEN) != 1);
  if (_HasExtra() && m_Extra.size() == 2) {
    SetChecked(m_Extra[0], config(CONFIG_EXTRA_CONTENT) == 1);
    SetChecked(m_Extra[1], config(CONFIG_EXTRA_CONTENT) != 1);
  }
  SetChecked(m_Variant[0], config(CONFIG_CG_VARIANT) != 0);
  SetChecked(m_Variant[1], config(CONFIG_CG_VARIANT) == 0);
}

void CConfigScene::_DisableSizesOffDesktop() {
  const auto& global = GetOwner()->GetConfigData().GlobalData;
  for (int k = 0; k < kWindowSizeCount; ++k)
    if (global[size_t(GLOBAL_DESKTOP_PROBE + k)] != 0) m_Display[size_t(kFirstSizeButton + k)].Disable();
}

void CConfigScene::_DisableFullScreenWithoutMode(int windowType) {
  const int k = WindowIndex(windowType);
  if (k < 0 || GetOwner()->GetConfigData().GlobalData[size_t(GLOBAL_MODE_PROBE + k)] == 1) return;
  for (int b = kFullScreenButton; b <= kFullScreen32Button; ++b) m_Display[size_t(b)].Disable();
}

void CConfigScene::_DisableOtherSizesWithoutMode(int windowType) {
  const int k = WindowIndex(windowType);
  if (k < 0) return;
  const auto& global = GetOwner()->GetConfigData().GlobalData;
  for (int j = 0; j < kWindowSizeCount; ++j)
    if (j != k && global[size_t(GLOBAL_MODE_PROBE + j)] != 1) m_Display[size_t(kFirstSizeButton + j)].Disable();
}

void CConfigScene::_UncheckWindowButtons() {
  for (int k = kWindowedButton; k <= kLastSizeButton; ++k) m_Display[size_t(k)].Uncheck();
}

void CConfigScene::_LimitDisplayChoices() {
  _DisableSizesOffDesktop();
  const int mode = _Config(CONFIG_SCREEN_MODE);
  if (mode != 16 && mode != 32) _DisableFullScreenWithoutMode(_Config(CONFIG_WINDOW_TYPE));
  else _DisableOtherSizesWithoutMode(_Config(CONFIG_WINDOW_TYPE));
}

void CConfigScene::_LimitFullScreenChoices() {
  _UncheckWindowButtons();
  _DisableSizesOffDesktop();
  _DisableOtherSizesWithoutMode(_Config(CONFIG_WINDOW_TYPE));
}

void CConfigScene::_LimitWindowChoices() {
  _UncheckWindowButtons();
  _DisableSizesOffDesktop();
  _DisableFullScreenWithoutMode(_Config(CONFIG_CHOSEN_WINDOW_TYPE));
}

// ---- drawing ----

void CConfigScene::_DrawPicture(CTextureMulti& picture, float x, float y, float sx, float sy) {
  const float s = m_Scale;
  const D3DMATRIX placed = MatrixProduct(Scaling(s * sx, s * sy), Translation(x * s, y * s));
  picture.DrawTransform(&placed, 0, 0, kWhite);
}

void CConfigScene::_DrawDigit(int digit, float x, float y) {
  const D3DMATRIX placed = Placed(m_Scale, x, y);
  m_Digits.DrawTransform(placed, 0, 0, kWhite, digit, 0);
}

void CConfigScene::Draw() {
  const float s = m_Scale;
  const D3DMATRIX S = Scaling(s, s);
  SetCurrentTextureFilter(kLinear, kLinear);
  _DrawPicture(m_Background, 0, 0);
  _DrawPicture(m_Overlay, 0, 0);
  m_ScrollStrip.Draw();
  _DrawPicture(m_Frame, 0, 0);
  if (_Config(CONFIG_ASPECT_CLASS) == 1) _DrawPicture(m_Band, 0, 720);
  constexpr POINT kPanelAt[4] = {{22, 94}, {22, 459}, {557, 94}, {558, 266}};
  for (int i = 0; i < 4; ++i) _DrawPicture(m_Panels[i], float(kPanelAt[i].x), float(kPanelAt[i].y));
  if (_HasExtra()) _DrawPicture(m_ExtraPanel, 558, 612);
  _DrawPicture(m_VariantPanel, 558, _HasExtra() ? 672 : 612);
  const SIZE fill = m_Fill.GetSize();
  for (const SliderLayout& slider : kSliderLayouts) {
    const int v = _Config(slider.config);
    if (v > 0 && fill.cx > 0)
      _DrawPicture(m_Fill, slider.fillX, slider.fillY, float(slider.unitsPerValue * v) / float(fill.cx), 1);
  }
  for (const SliderLayout& slider : kSliderLayouts) _DrawPicture(m_Track, slider.trackX, slider.trackY);
  for (int n = 0; n < kSliders; ++n) {
    const D3DMATRIX knob = MatrixProduct(S, Translation(float(KnobX(n)), float(ScaleToPixels(kSliderLayouts[n].knobY, s))));
    m_Knob.DrawTransform(&knob, 0, 0, kWhite);
  }
  for (int n = 0; n < kSliders; ++n) {
    const SliderLayout& slider = kSliderLayouts[n];
    const int v = _Config(slider.config);
    const bool padded = n == 3;
    if (padded || v >= 100) _DrawDigit(v / 100 % 10, slider.digitX[0], slider.digitY);
    if (padded || v >= 10) _DrawDigit(v / 10 % 10, slider.digitX[1], slider.digitY);
    if (v >= 0) _DrawDigit(v % 10, slider.digitX[2], slider.digitY);
  }
  for (CButtonManager* group : _Groups()) group->DrawTransform(S);
  for (CButtonManager* group : _Groups()) {
    group->DrawEffectTransform(S);
    if (group != &m_StepButtons) continue;
    m_OptionToggle.DrawMarkTransform(S);
    m_OptionToggle.DrawTransform(S);
  }
  if (_Config(CONFIG_CAPTIONS) != 0)
    for (const SliderLayout& slider : kSliderLayouts) {
      const D3DMATRIX matrix = S;
      m_Captions[slider.caption].DrawTransform(&matrix);
    }
  m_MenuBar.DrawTransform(S);
  m_SizeSelector.Draw();
  m_ConfirmationWindow->Draw();
  SetCurrentTextureFilter(kPoint, kPoint);
}

}  // namespace Velmora
