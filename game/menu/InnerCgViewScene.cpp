/*
 * Shows one gallery picture full screen and steps through pictures and variants, under a button
 * panel that can slide away. Category and index are kept in the application and the variant in
 * m_Position; _Change copies the first two in, runs a step, writes them back, reloads the picture
 * and restarts the automatic timer. Update turns clicks, wheel, timer and buttons into such steps
 * and moves the panel between its states, while Draw places the picture by the cursor and lays the
 * panel over it. Initialize must create the buttons before its closing _Change, which enables or
 * disables two of them.
 */
#include "game/menu/InnerCgViewScene.h"

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"

#include <algorithm>

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::GameBase::SetCurrentTextureFilter;
using VostGameSDK4th::Base::Math::Translation;
using Velmora::CApp;

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

constexpr int kPanelFrames = 15;
// Subtracted from the panel's row when drawn, so -20 stands it 20 design rows lower.
constexpr int kPanelSlide = -20;
constexpr float kPictureWidth = 1280, kPictureHeight = 720, kPanelTop = 608;

}  // namespace

CInnerCgViewScene::~CInnerCgViewScene() {
  if (GetOwner()) GetOwner()->m_CgViewReturn = false;
}

bool CInnerCgViewScene::_Is43() {
  return GetOwner()->GetConfigData().ConfigData[Velmora::CONFIG_ASPECT_CLASS] == 1;
}

std::string CInnerCgViewScene::AdjustedFileName(std::string name, int variantSetting) {
  if (variantSetting == 0 && name.size() >= 17) {
    const std::string part = name.substr(10, 7);
    // The part compared is characters 10 to 16, so index 14 is the digit after the underscore:
    // 019_004 becomes 019_104. Names under 17 characters come back unchanged.
    if (part == "019_004" || part == "037_008") name[14] = '1';
  }
  return name;
}

// At s = 1 a picture 1600 wide with the cursor at 640 moves by -(1600 - 1280) * 640 / 1280 = -160,
// half its spare width. At s = 0.5 with the cursor at the right edge, 640, it moves by -160 * 640
// * 0.5 / 1280 = -40 of 160 spare pixels.
std::pair<float, float> CInnerCgViewScene::ScrollOffset(SIZE picture, POINT cursor, float s) {
  return {-(float(picture.cx) * s - kPictureWidth * s) * float(cursor.x) * s / kPictureWidth,
          -(float(picture.cy) * s - kPictureHeight * s) * float(cursor.y) * s / kPictureHeight};
}

void CInnerCgViewScene::Initialize() {
  CApp* app = GetOwner();
  const float s = GetMenuScale();
  const bool is43 = _Is43();
  LoadScenePicture(m_Panel, "obj\\j000_000.bmp");
  if (is43) LoadScenePicture(m_Bottom43, "obj\\n000_000.bmp");
  LoadScenePicture(m_ButtonBase, "obj\\l001_002.bmp");
  LoadScenePicture(m_Icons, "obj\\j000_001.bmp");
  const SIZE client = GetMenuClientSize();
  for (int i = 0; i < kButtonCount; ++i) {
    auto& button = m_Button[i];
    button.SetMode(1);
    button.SetScreenSize(client.cx, client.cy);
    button.Create(&m_ButtonBase, 1, 5, &m_Icons, kButtonCount, 1, i, 0, false);
    SetPush(button);
  }
  // Makes this button a toggle; it must follow the loop, where SetPush gave it the opposite
  // settings.
  m_Button[kAuto].SetAutoUncheck(false);
  m_Button[kAuto].SetEnableUncheck(true);
  // In a 4:3 window Update does not run _UpdatePanel, so a panel told to hide would never finish
  // disappearing.
  if (is43) m_Button[kHidePanel].Disable();
  LoadScenePicture(m_LabelPicture, "obj\\j001_000.bmp");
  const SIZE labels = m_LabelPicture.GetSize();
  const LONG w = labels.cx / kButtonCount;
  // A 4:3 window has 960 design rows instead of 720, so labels and buttons stand 240 lower.
  const float yoff = is43 ? 240.0f : 0.0f;
  for (int i = 0; i < kButtonCount; ++i) {
    m_Labels[i].SetTexture(&m_LabelPicture);
    m_Labels[i].SetSrcRect(RECT{i * w, 0, (i + 1) * w, labels.cy});
    m_Labels[i].SetAlpha(255);
    m_Labels[i].SetFrame(kPanelFrames);
    m_Labels[i].SetPosition(ScaleToPixels(265.0f + 111.0f * float(i), s), ScaleToPixels(498.0f + yoff, s));
    PlaceButton(m_Button[i], 345.0f + 111.0f * float(i), 617.0f + yoff, s);
    m_Buttons.AddButton(&m_Button[i], &m_Labels[i]);
  }
  m_Buttons.m_State = BUTTON_GROUP_OPEN;
  LoadScenePicture(m_DigitPicture, "obj\\j000_002.bmp");
  m_Digits = VostGameSDK4th::GameBase::CDivideTexture(&m_DigitPicture, 10, 1);
  m_Buttons.SetOwner(app);
  _Change([&](const CCgViewStepper& stepper) { stepper.SetCg(m_Position, app->m_CgViewIndex, app->m_CgViewCategory); });
}

template <class Step>
void CInnerCgViewScene::_Change(Step step) {
  CApp* app = GetOwner();
  const CCgViewStepper stepper(app->GetConfigData());
  m_Position.category = app->m_CgViewCategory;
  m_Position.index = app->m_CgViewIndex;
  // The application still holds the old index while the step runs; the kNextCg step relies on this
  // for its index + 1.
  step(stepper);
  app->m_CgViewCategory = m_Position.category;
  app->m_CgViewIndex = m_Position.index;
  _LoadImage();
  m_AutoTimer = 0;
  _LimitVariantButtons(stepper);
}

// The variant buttons step between the seen variants of the CG shown: with one seen they would
// show it again, so they stand disabled until the CG has another.
void CInnerCgViewScene::_LimitVariantButtons(const CCgViewStepper& stepper) {
  const VostGameSDK4th::GameLibrary::CG_VIEW_DATA* record = stepper.Record(m_Position);
  const bool several = record && stepper.Count(*record).seen > 1;
  // Uncheck also ends the disabled state. It is called just for a disabled button, so one already
  // enabled keeps its check state.
  for (int i : {kPrevVariant, kNextVariant}) {
    if (!several)
      m_Button[i].Disable();
    else if (m_Button[i].IsDisable())
      m_Button[i].Uncheck();
  }
}

void CInnerCgViewScene::_LoadImage() {
  const CCgViewStepper stepper(GetOwner()->GetConfigData());
  const auto* record = stepper.Record(m_Position);
  // Without a record, or with a variant outside its list, the former picture and m_LoadedFile
  // stay.
  if (!record || m_Position.variant < 0 || m_Position.variant >= int(record->variants.size())) return;
  m_LoadedFile = AdjustedFileName(record->variants[m_Position.variant].image,
                                  GetOwner()->GetConfigData().ConfigData[CONFIG_CG_VARIANT]);
  LoadScenePicture(m_Picture, m_LoadedFile.c_str());
}

void CInnerCgViewScene::_ShowPanel() {
  // Setting the counters again here would throw a shown or rising panel back to its first frame.
  if (m_PanelState == CG_PANEL_APPEARING || m_PanelState == CG_PANEL_SHOWN) return;
  m_PanelState = CG_PANEL_APPEARING;
  m_Slide.Set(kPanelSlide, 0, -kPanelFrames);
  m_Fade.Set(0, 255, kPanelFrames);
}

void CInnerCgViewScene::_HidePanel() {
  if (m_PanelState == CG_PANEL_DISAPPEARING || m_PanelState == CG_PANEL_HIDDEN) return;
  m_PanelState = CG_PANEL_DISAPPEARING;
  m_Slide.Set(0, kPanelSlide, -kPanelFrames);
  m_Fade.Set(255, 0, kPanelFrames);
}

void CInnerCgViewScene::_UpdatePanel() {
  if (m_PanelState != CG_PANEL_APPEARING && m_PanelState != CG_PANEL_DISAPPEARING) return;
  m_Slide.Increment();
  m_Fade.Increment();
  if (m_Slide.IsEnd() && m_Fade.IsEnd())
    m_PanelState = m_PanelState == CG_PANEL_APPEARING ? CG_PANEL_SHOWN : CG_PANEL_HIDDEN;
}

void CInnerCgViewScene::Update() {
  CApp* app = GetOwner();
  if (app->IsSceneBusy()) return;
  const float s = GetMenuScale();
  auto& keys = app->GetVirtualKey();
  const bool click = keys.IsPush(GK_OK);
  const POINT cursor = app->GetMouse().GetPos();
  const auto advance = [&] { _Change([&](const CCgViewStepper& stepper) { stepper.NextImage(m_Position); }); };
  if (!_Is43()) {
    _UpdatePanel();
    if (m_PanelState == CG_PANEL_HIDDEN && float(cursor.y) > kPictureHeight * s) _ShowPanel();
    // Unless the panel is fully hidden, clicks from row 608 down do not step the picture, which
    // leaves them to the buttons; once it is hidden, the picture takes clicks down to row 720.
    if (click && (float(cursor.y) < kPanelTop * s ||
                  (m_PanelState == CG_PANEL_HIDDEN && float(cursor.y) < kPictureHeight * s)))
      advance();
  } else if (click && float(cursor.y) < kPictureHeight * s) {
    advance();
  }
  const int wheel = app->GetMouse().GetWheel();
  if (wheel > 0) advance();
  if (wheel < 0) _Change([&](const CCgViewStepper& stepper) { stepper.PrevImage(m_Position); });
  // The 300th frame steps on, and a step by hand also restarts the count through _Change.
  if (m_Auto && ++m_AutoTimer >= kAutoFrames) advance();
  // While the panel moves or is hidden, the buttons get an off-screen cursor and no click, so they
  // cannot be pressed unseen.
  if (m_PanelState == CG_PANEL_SHOWN)
    m_Buttons.UpdateCursor(click, cursor.x, cursor.y);
  else
    m_Buttons.UpdateCursor(false, kOffScreenCursor, kOffScreenCursor);
  m_Buttons.Update();
  _ReadButtons();
  // With the panel hidden or moving, cancel brings it back at once without the slide; a cancel
  // with it shown leaves the viewer.
  if (keys.IsPush(GK_NO)) {
    app->PlaySystemSound1();
    if (m_PanelState == CG_PANEL_SHOWN) {
      app->m_ViewReturnState = 2;
      app->PopScene();
    } else {
      m_PanelState = CG_PANEL_SHOWN;
    }
    return;
  }
  // The panel's state is passed on as a number, so the values of CG_PANEL_STATE must agree with
  // the fade states of the buttons.
  for (auto& button : m_Button) button.SetFadeState(m_PanelState);
}

void CInnerCgViewScene::_ReadButtons() {
  CApp* app = GetOwner();
  for (int i = 0; i < kButtonCount; ++i) {
    if (m_Button[i].IsEnter()) app->PlaySystemSound2();
    if (!m_Button[i].IsOnCheck()) continue;
    app->PlaySystemSound0();
    switch (i) {
      case kPrevVariant:
        _Change([&](const CCgViewStepper& stepper) { stepper.PrevVariant(m_Position); });
        break;
      case kNextVariant:
        _Change([&](const CCgViewStepper& stepper) { stepper.NextVariant(m_Position); });
        break;
      case kNextCg:
        _Change([&](const CCgViewStepper& stepper) {
          stepper.SetCg(m_Position, app->m_CgViewIndex + 1, app->m_CgViewCategory);
        });
        break;
      case kAuto:
        m_Auto = true;
        m_AutoTimer = 0;
        break;
      case kHidePanel:
        _HidePanel();
        break;
      case kClose:
        app->m_ViewReturnState = 2;
        app->PopScene();
        break;
    }
  }
  // The release matters for this toggle alone; the push buttons act when checked and release by
  // themselves.
  if (m_Button[kAuto].IsOnUncheck()) {
    app->PlaySystemSound1();
    m_Auto = false;
    m_AutoTimer = 0;
  }
}

void CInnerCgViewScene::Draw() {
  const float s = GetMenuScale();
  const bool is43 = _Is43();
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  if (HWND window = VostGameSDK4th::Base::AppFrame::GetCurrentAppHWnd()) ScreenToClient(window, &cursor);
  // The system cursor may be outside the window; x is held to 0 through 1280 * s so the picture
  // does not scroll past that.
  cursor.x = std::clamp<LONG>(cursor.x, 0, ScaleToPixels(kPictureWidth, s));
  cursor.y = std::clamp<LONG>(cursor.y, 0, ScaleToPixels(is43 ? 960.0f : kPictureHeight, s));
  SetCurrentTextureFilter(2, 2);
  const auto [tx, ty] = ScrollOffset(m_Picture.GetSize(), cursor, s);
  const D3DMATRIX placed = MatrixProduct(Scaling(s, s), Translation(tx, ty));
  m_Picture.DrawTransform(&placed, 0, 0, kOpaque);
  // Drawn after the picture, to cover what a taller one shows below row 720.
  if (is43) {
    const D3DMATRIX bottom = DesignPlacement(0, 720, s);
    m_Bottom43.DrawTransform(&bottom, 0, 0, kOpaque);
  }
  _DrawPanel(s);
  SetCurrentTextureFilter(1, 1);
}

void CInnerCgViewScene::_DrawPanel(float s) {
  if (m_PanelState == CG_PANEL_HIDDEN) return;
  const bool moving = m_PanelState != CG_PANEL_SHOWN;
  const float q = moving ? float(m_Slide.GetValue()) : 0.0f;
  // The fade value becomes the alpha byte over white: 128 gives 0x80FFFFFF.
  const D3DCOLOR color = moving ? (D3DCOLOR(m_Fade.GetValue()) << 24) | 0xFFFFFF : kOpaque;
  const float top = _Is43() ? 802.0f : 562.0f, digitsY = top + 74.0f;
  const D3DMATRIX panel = DesignPlacement(0, top - q, s);
  m_Panel.DrawTransform(&panel, 0, 0, color);
  m_Buttons.DrawTransformColor(MatrixProduct(Scaling(s, s), Translation(0, -q)), color);
  const CCgViewStepper stepper(GetOwner()->GetConfigData());
  const auto* record = stepper.Record(m_Position);
  if (!record) return;
  const auto digit = [&](int value, float x, float y) {
    // The remainder picks the digit's column: for 12 the callers pass 12 / 10 = 1, then 12, which
    // gives 2. A count of 100 would show as 00.
    m_Digits.DrawTransform(DesignPlacement(x, y - q, s), 0, 0, color, value % 10, 0);
  };
  const int number = m_Position.variant + 1, count = int(record->variants.size());
  digit(number / 10, 83, digitsY);
  digit(number, 129, digitsY + 8);
  digit(count / 10, 213, digitsY);
  digit(count, 259, digitsY + 8);
}
