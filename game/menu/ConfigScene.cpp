/*
 * Builds, updates, draws and releases a screen of three header buttons and six pages that share
 * the live configuration. Update feeds the cursor to the question window, then to the button
 * groups, then lets the header and the pages act; changes go through Apply to the application and
 * back to the buttons through _SyncButtons. m_Backup, taken at the first build only, is what
 * _Cancel restores. Around a window change OnPreChangeWindow releases everything and
 * OnReloadWindow builds it again; in between m_ConfirmationWindow is null, so neither Update nor
 * Draw may run.
 */
#include "game/menu/ConfigScene.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"

namespace Velmora {

namespace {

using namespace VostGameSDK4th;
using Base::Math::Scaling;
using GameBase::SetCurrentTextureFilter;


struct SystemButtonLayout {
  float x, y, captionX, captionY;
};
constexpr SystemButtonLayout kSystemLayouts[3] = {{620, 29, 490, 78}, {770, 29, 640, 78}, {920, 29, 790, 78}};
enum { kDefaultsButton, kCancelButton, kBackButton };

// Caption pictures, their cell counts and the design positions of their cells.
struct CaptionSheet {
  const char* picture;
  int cells;
  POINT positions[8];
};
// The 21 cells are numbered through all four sheets in this order: sheet 0 holds captions 0 to 7,
// sheet 1 holds 8 to 10, sheet 2 holds 11 to 13 and sheet 3 holds 14 to 20. The slider page refers
// to captions by these numbers, so inserting a cell shifts every later one, and the total must
// stay within kCaptions.
const CaptionSheet kCaptionSheets[4] = {
    {"obj\\h007_000.bmp", 8, {{24, 8}, {24, 35}, {24, 63}, {24, 119}, {24, 147}, {24, 175}, {24, 231}, {24, 259}}},
    {"obj\\h007_001.bmp", 3, {{24, 373}, {24, 429}, {24, 485}}},
    {"obj\\h007_002.bmp", 3, {{560, 7}, {560, 35}, {560, 91}}},
    {"obj\\h007_003.bmp", 7, {{560, 177}, {560, 233}, {560, 289}, {560, 345}, {560, 373}, {560, 401}, {560, 429}}},
};

}  // namespace

CConfigScene::~CConfigScene() {
  // m_Listening is false once OnPreChangeWindow has removed this listener, so it is not removed a
  // second time here.
  if (CApp* app = GetOwner(); app && m_Listening) app->GetConfigData().RemoveNotifyUpdateConfig(this);
  m_ConfirmationWindow.reset();
  if (m_Registered) CChangeWindowManager::GetInstance().Unregister(this);
  StopTestSounds();
}

std::array<IConfigPage*, 6> CConfigScene::_Pages() {
  return {&m_DisplayPage, &m_PlayPage, &m_VoicePage, &m_TestSoundPage, &m_SliderPage, &m_OptionPage};
}

void CConfigScene::Initialize() {
  CChangeWindowManager::GetInstance().Register(this);
  m_Registered = true;
  m_PendingDisplay = -1;
  _Build(true);
}

// Steps shared by the first build and the rebuild after a window-type change.
void CConfigScene::_Build(bool firstTime) {
  CApp* app = GetOwner();
  // Read anew at each build, before anything is placed: the buttons, captions and scroll strip
  // below are all laid out with it.
  m_Scale = GetMenuScale();
  m_ConfirmationWindow = std::make_unique<CConfirmationWindow>(app);
  m_MenuBar.SetOwner(app);
  // The menu bar only borrows this pointer; OnPreChangeWindow clears it when the question window
  // is destroyed.
  m_MenuBar.m_Confirm = m_ConfirmationWindow.get();
  m_MenuBar.Initialize();
  m_MenuBar.m_Buttons.m_Buttons[5].button->Check();
  _LoadImages();
  _CreateSystemButtons();
  _CreateCaptions();
  _FillButtonGroups();
  for (IConfigPage* page : _Pages()) page->Create();
  // A rebuild keeps the first backup; copying again here would make cancel return to the settings
  // as they stood after the window change.
  if (firstTime) m_Backup.Assign(app->GetConfigData());
  _SyncButtons();
  app->GetConfigData().AddNotifyUpdateConfig(this);
  m_Listening = true;
  CreateMenuScrollStrip(m_ScrollStrip, m_Scale);
}

ScenePictureFiles CConfigScene::ScenePictures() {
  // The first fourteen names follow the order of the textures listed in _LoadImages, so a change
  // to one list needs the same change in the other. The pages' pictures are appended behind them
  // and leave those positions alone.
  ScenePictureFiles files = {kMenuBackgroundPicture,    kMenuFramePicture,         "obj\\h000_000.bmp",
                             "obj\\h001_000.bmp",       "obj\\h003_000.bmp",       "obj\\h004_000.bmp",
                             "obj\\h005_000.bmp",       "obj\\a001_003.bmp",       "obj\\h006_000.bmp",
                             "obj\\h007_004.bmp",       kCaptionSheets[0].picture, kCaptionSheets[1].picture,
                             kCaptionSheets[2].picture, kCaptionSheets[3].picture};
  for (const ScenePictureFiles& page :
       {CConfigDisplayPage::Pictures(), CConfigPlayPage::Pictures(), CConfigVoicePage::Pictures(),
        CConfigTestSoundPage::Pictures(), CConfigSliderPage::Pictures(), CConfigOptionPage::Pictures()})
    files.insert(files.end(), page.begin(), page.end());
  return files;
}

void CConfigScene::_LoadImages() {
  LoadScenePictures({&m_Background, &m_Overlay, &m_Frame, &m_Panels[0], &m_Panels[1], &m_Panels[2], &m_Panels[3],
                     &m_SystemFrame, &m_SystemLabels, &m_SystemCaptionPicture, &m_CaptionPictures[0],
                     &m_CaptionPictures[1], &m_CaptionPictures[2], &m_CaptionPictures[3]},
                    ScenePictures());
  if (Config(CONFIG_ASPECT_CLASS) == 1) LoadScenePicture(m_Band, "obj\\n000_000.bmp");
  if (HasExtraContent()) LoadScenePicture(m_ExtraPanel, "sys_4\\obj\\o000_000.bmp");
  LoadScenePicture(m_VariantPanel, "obj\\o000_100.bmp");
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
}

// The header buttons' group; each page fills its own.
void CConfigScene::_FillButtonGroups() {
  for (int i = 0; i < 3; ++i) m_SystemButtons.AddButton(&m_System[i], &m_SystemCaptions[i]);
  m_SystemButtons.SetOwner(GetOwner());
  m_SystemButtons.m_State = BUTTON_GROUP_OPEN;
}

std::vector<CButtonManager*> CConfigScene::_Groups() {
  std::vector<CButtonManager*> groups = {&m_SystemButtons};
  for (IConfigPage* page : _Pages())
    for (CButtonManager* group : page->Groups()) groups.push_back(group);
  return groups;
}

void CConfigScene::Restore() {
  m_SystemButtons.Restore();
  for (IConfigPage* page : _Pages()) page->Restore();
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
  // The group is emptied before its buttons and captions are released, since it holds pointers to
  // them. The sheets those buttons and captions were made from go last.
  EmptyPageGroup(m_SystemButtons);
  for (IConfigPage* page : _Pages()) page->Release();
  for (auto& button : m_System) button.Release();
  for (auto& caption : m_SystemCaptions) caption.Release();
  for (auto& caption : m_Captions) caption.Release();
  for (CTextureMulti* picture : {&m_SystemFrame, &m_SystemLabels, &m_SystemCaptionPicture, &m_CaptionPictures[0],
                                 &m_CaptionPictures[1], &m_CaptionPictures[2], &m_CaptionPictures[3]})
    picture->Release();
}

void CConfigScene::OnReloadWindow() {
  ::DebugTrace("ConfigSceneリリース");
  // _Cancel acts on any value from 0 up, so a choice left over from an earlier cancel would be
  // requested again by the next one.
  m_PendingDisplay = -1;
  _Build(false);
  ::DebugTrace("ConfigScene読み込み終了");
}

void CConfigScene::OnUpdateConfig(GameLibrary::CConfigData* config) {
  m_TestSoundPage.SetVolumes(*config);
  _SyncButtons();
}

void CConfigScene::_SyncButtons() {
  for (IConfigPage* page : _Pages()) page->SyncButtons();
}

// ---- per-frame input ----

void CConfigScene::Update() {
  CApp* app = GetOwner();
  m_MenuBar.Update();
  const bool closed = m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED;
  if (closed) m_ScrollStrip.Update();
  if (app->m_pTalkManager) app->m_pTalkManager->StopMessageVoices();
  // While the scene is busy only the menu bar, the scroll strip and the stopping of message voices
  // run; neither the question window nor the pages see the click.
  if (app->IsSceneBusy()) return;
  const POINT mouse = app->GetMouse().GetPos();
  const bool click = app->GetVirtualKey().IsPush(GK_OK);
  m_ConfirmationWindow->UpdateCursor(click, mouse.x, mouse.y);
  m_ConfirmationWindow->Update();
  // The state is read again after the question window's own update. While it is open the buttons
  // get no click and a cursor off the screen, so nothing behind it lights up or reacts.
  const bool open = m_ConfirmationWindow->m_State != CONFIRMATION_CLOSED;
  _UpdateGroups(open ? false : click, open ? POINT{kOffScreenCursor, kOffScreenCursor} : mouse);
  m_SliderPage.UpdateCaptions();
  bool underCursor = false;
  for (CButtonManager* group : _Groups()) {
    if (group == &m_SystemButtons) continue;
    for (const BUTTON_ENTRY& entry : group->m_Buttons) {
      if (entry.button->IsEnter()) app->PlaySystemSound2();
      // Passed to UpdateSliders below, where it keeps a click on a page's button from also moving
      // a slider. The header buttons are not counted.
      if (entry.button->IsOver() || entry.button->IsOnCheck()) underCursor = true;
    }
  }
  for (const BUTTON_ENTRY& entry : m_SystemButtons.m_Buttons)
    if (entry.button->IsEnter()) app->PlaySystemSound2();
  if (_SystemActions()) return;
  for (IConfigPage* page : _Pages()) page->Act();
  // Read once more because the page actions have run since the last look; the sliders take no
  // input while the question is open.
  const bool questionClosed = m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED;
  if (questionClosed) m_SliderPage.UpdateSliders(mouse, underCursor);
  m_DisplayPage.OfferFittingSizes();
  m_DisplayPage.UpdateSizePreview(mouse, questionClosed);
}

void CConfigScene::_UpdateGroups(bool click, POINT cursor) {
  m_SystemButtons.UpdateCursor(click, cursor.x, cursor.y);
  for (IConfigPage* page : _Pages()) page->UpdateCursor(click, cursor);
  m_SystemButtons.Update();
  for (IConfigPage* page : _Pages()) page->UpdateGroups();
}

void CConfigScene::Apply(bool syncButtons) {
  GetOwner()->ApplyConfig();
  if (syncButtons) _SyncButtons();
}

void CConfigScene::_PopScene() {
  GetOwner()->PopScene();
  // Uses this object after the pop, so PopScene has to leave the scene alive until this call
  // returns.
  StopTestSounds();
}

bool CConfigScene::_SystemActions() {
  CApp* app = GetOwner();
  for (int i = 0; i < 3; ++i) {
    if (m_System[i].IsOnCheck()) {
      app->PlaySystemSound0();
      if (i == kDefaultsButton) _Defaults();
      else if (i == kCancelButton) _Cancel();
      else _PopScene();
      GuardInput();
    }
    // Leaving with the key keeps the changes made, as the back button does; the backup is not put
    // back. The press is ignored here while the question is open.
    if (app->GetVirtualKey().IsPush(GK_NO) && m_ConfirmationWindow->m_State == CONFIRMATION_CLOSED) {
      app->PlaySystemSound1();
      _PopScene();
      return true;
    }
  }
  return false;
}

void CConfigScene::_Defaults() {
  CApp* app = GetOwner();
  // Tested before SetDefaultConfig can overwrite the slot: the keys need rebinding only if they
  // are swapped now.
  if (Config(CONFIG_KEY_SWAP) == 1) m_PlayPage.SetKeys(false);
  app->GetConfigData().SetDefaultConfig();
  // The window request follows SetDefaultConfig so that the defaults do not write over its slots.
  // An index outside the size table requests nothing.
  const int first = app->GetConfigData().GlobalData[GLOBAL_FIRST_START_SIZE];
  if (first >= 0 && first < kWindowSizeCount) _RequestWindowIndex(first);
  StopTestSounds();
  Apply(true);
}

// Puts back the settings the screen opened with and leaves the screen open. The comparisons with
// the current slots come before Assign, because Assign overwrites the current values.
void CConfigScene::_Cancel() {
  CApp* app = GetOwner();
  const auto& backup = m_Backup.ConfigData;
  if (backup[CONFIG_KEY_SWAP] != Config(CONFIG_KEY_SWAP)) m_PlayPage.SetKeys(backup[CONFIG_KEY_SWAP] != 0);
  // The window the backup's choice shows on this desktop: a choice too large for it was never shown.
  const int backupType = app->FittingWindowType(backup[CONFIG_CHOSEN_WINDOW_TYPE]);
  const int backupIndex = WindowSizeIndex(backupType);
  if (Config(CONFIG_WINDOW_TYPE) != backupType && backupIndex >= 0) {
    const int mode = backup[CONFIG_SCREEN_MODE];
    // Size and mode are packed into one number. With 10 sizes, for example, index 3 and mode 32
    // give 3 + 10 * 2 = 23; below, 23 % 10 gives back index 3 and 16 * (23 / 10) gives back mode
    // 32. Other modes request no window.
    if (mode == 0 || mode == 16 || mode == 32) m_PendingDisplay = backupIndex + kWindowSizeCount * (mode / 16);
  }
  app->GetConfigData().Assign(m_Backup);
  if (m_PendingDisplay >= 0) {
    // Has to follow Assign, which has just put the backup's type into this slot. The wanted type
    // travels in m_NextWindowType instead.
    Config(CONFIG_WINDOW_TYPE) = -1;
    app->m_NextWindowType = kWindowSizes[m_PendingDisplay % kWindowSizeCount].type;
    Config(CONFIG_SCREEN_MODE) = 16 * (m_PendingDisplay / kWindowSizeCount);
  }
  m_DisplayPage._LimitWindowChoices();
  _SyncButtons();
  app->ApplyConfig();
}

void CConfigScene::_RequestWindowIndex(int index) {
  Config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[index].type;
  Config(CONFIG_ASPECT_CLASS) = CConfigDisplayPage::AspectGroup(index);
  Config(CONFIG_SIZE_CLASS) = CConfigDisplayPage::SizeIndex(index);
  Config(CONFIG_SCREEN_MODE) = 0;
  GetOwner()->m_NextWindowType = kWindowSizes[index].type;
}

// ---- drawing ----

void CConfigScene::Draw() {
  const float s = m_Scale;
  const D3DMATRIX S = Scaling(s, s);
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kLinearFilter, VostGameSDK4th::GameBase::kLinearFilter);
  DrawPicture(m_Background, 0, 0);
  DrawPicture(m_Overlay, 0, 0);
  m_ScrollStrip.Draw();
  DrawPicture(m_Frame, 0, 0);
  if (Config(CONFIG_ASPECT_CLASS) == 1) DrawPicture(m_Band, 0, 720);
  constexpr POINT kPanelAt[4] = {{22, 94}, {22, 459}, {557, 94}, {558, 266}};
  for (int i = 0; i < 4; ++i) DrawPicture(m_Panels[i], float(kPanelAt[i].x), float(kPanelAt[i].y));
  if (HasExtraContent()) DrawPicture(m_ExtraPanel, 558, 612);
  // Without the extra panel this one moves up 60 design pixels into its place.
  DrawPicture(m_VariantPanel, 558, HasExtraContent() ? 672 : 612);
  // From here on the order is back to front: slider fills, tracks and knobs lie under the buttons,
  // captions over them, then come the menu bar, the size preview and last the question window,
  // which covers the rest.
  m_SliderPage.DrawSliders();
  m_SystemButtons.DrawTransform(S);
  for (IConfigPage* page : _Pages()) page->DrawButtons(S);
  m_SystemButtons.DrawEffectTransform(S);
  for (IConfigPage* page : _Pages()) page->DrawCaptions(S);
  m_SliderPage.DrawSliderCaptions(S);
  m_MenuBar.DrawTransform(S);
  m_DisplayPage.DrawSizePreview();
  m_ConfirmationWindow->Draw();
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kPointFilter, VostGameSDK4th::GameBase::kPointFilter);
}

}  // namespace Velmora
