#include "game/menu/DataScene.h"

#include "game/app/App.h"
#include "game/core/GameConfigSlot.h"
#include "game/core/GameKey.h"
#include "game/widget/MenuApp.h"
#include "game/widget/MenuScreen.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Velmora {

namespace {

using namespace VostGameSDK4th;
using Base::Math::MatrixProduct;
using Base::Math::Scaling;
using Base::Math::ScalingAbout;
using GameBase::SetCurrentTextureFilter;
using Base::Math::Translation;

constexpr int kLoadTransition = Base::Graphics::Graphics3D::Trans_Fade, kLoadFrames = 60;
constexpr int kApplyConfigBit = 1 << 8;
// A slot saved in these parts of the story loads only once its content flag is set.
struct LockedPart {
  int systemInt, flag;
};
constexpr LockedPart kLockedParts[] = {{60, 1 << 2}, {62, 1 << 4}};
// The system ints a slot shows: its save time (year to minute) and the locked parts' ints.
constexpr size_t ShownSystemInts() {
  size_t count = GameLibrary::CGameData::kSaveTimeFirst + 5;
  for (const LockedPart& part : kLockedParts) count = std::max(count, size_t(part.systemInt) + 1);
  return count;
}
constexpr int kImeQuietFrames = 10;
// While a comment is typed its field is framed, and the foot of the page says how typing ends (a
// player sees why clicks on the slots do nothing) and how much of a comment is kept.
// The ground is light enough for the caret, which draws black, and dark enough for the light text;
// the frame starts under the comment button.
constexpr float kFieldLeft = -6, kFieldTop = -1, kFieldWidth = 278, kFieldHeight = 23, kFieldBorder = 2;
// Pixels between the field's letters or caret and its edge.
constexpr float kFieldGap = 1;
constexpr D3DCOLOR kFieldGround = 0xFF4A6898, kFieldEdge = 0xFFF0C060;
constexpr DWORD kTypingGuardMs = 1000;
constexpr size_t kCommentBytes = 30, kCutBytes = 28;
// The plates of the lines said while a comment is typed hide no slot and no button. A 4:3 window
// has the band under the page (from design row 720) for both; a 16:9 one has only the rows
// between the page buttons and the slots, and those under the last slots, one line each. Their
// letters are 24 design pixels tall but never below 20 pixels where the band is (a desktop smaller
// than the smallest window shows the 800-pixel window at about four fifths), and as tall as the
// rows between allow.
constexpr float kHintLeft = 50, kHintLetters = 24, kLowerBandTop = 720, kLowerBandMargin = 12;
constexpr CDataScene::HintRows kHintRows[CDataScene::kHintLines] = {{70, 99}, {691, 720}};
constexpr int kLeastHintLetters = 20, kHintPadding = 6, kHintRowsPadding = 0, kHintLineGap = 4;
constexpr D3DCOLOR kHintGround = 0xF0141C34;
const char kEllipsis[] = "\x81\x63";
constexpr D3DCOLOR kWhite = 0xFFFFFFFF, kEmptyLoadDigits = 0x96FFFFFF;

// Design positions of the 1280-pixel-wide page; slot i is offset by (510 (i mod 2), 119 (i / 2)).
constexpr float kSlotX = 59, kSlotY = 109, kCommentButtonX = 279, kCommentButtonY = 160;
constexpr float kThumbX = 88, kThumbY = 119, kNumberX = 344, kNumberY = 118;
constexpr float kYearX = 313, kDateY = 140, kTimeY = 162, kLeftPairX = 409, kRightPairX = 468;
constexpr float kCommentX = 259, kCommentY = 189, kMarkX = 454, kMarkY = 96;
constexpr float kDigitStep = 18, kPageX = 407, kPageStep = 64, kPageY = 28, kBandY = 720;
float SlotDx(int i) { return 510.0f * float(i % 2); }
float SlotDy(int i) { return 119.0f * float(i / 2); }

// The comment field of slot i in pixels, with its frame.
Base::Graphics::Graphics3D::RECTF FieldRect(int i, float s) {
  const float left = kCommentX + SlotDx(i) + kFieldLeft, top = kCommentY + SlotDy(i) + kFieldTop;
  return {float(ScaleToPixels(left, s)), float(ScaleToPixels(top, s)), float(ScaleToPixels(left + kFieldWidth, s)),
          float(ScaleToPixels(top + kFieldHeight, s))};
}

void MakeButton(GameBase::CButton& button, Base::Graphics::Graphics3D::ITexture* picture, int cols, int rows,
                int col, bool uncheckOnClick) {
  button.Create(picture, cols, rows, col, 0, col, 1, col, 2, col, 3, col, 4);
  button.SetAutoUncheck(false);
  button.SetEnableCheck(true);
  button.SetEnableUncheck(uncheckOnClick);
}

// An edge `edge` pixels wide around a ground.
void DrawFramed(const Base::Graphics::Graphics3D::RECTF& rect, float edge, D3DCOLOR edgeColor, D3DCOLOR ground) {
  using namespace Base::Graphics::Graphics3D;
  CD3DDevice* device = CD3DDeviceReference::GetDevice();
  DrawFillRect(device, edgeColor, rect);
  DrawFillRect(device, ground, RECTF{rect.left + edge, rect.top + edge, rect.right - edge, rect.bottom - edge});
}

void OpenGroup(CButtonManager& group, IMenuApp* app) {
  group.SetOwner(app);
  group.m_State = BUTTON_GROUP_OPEN;
}

// Slots are numbered from 1 across the pages, as their files are.
int SlotNumber(int page, int index) { return page * CDataScene::kSlots + index + 1; }

}  // namespace

SlotFiles GetSlotFiles(int number) {
  const std::string folder = CollapseBackslashes(Base::AppFrame::GetUserDataDirectory() + "\\save");
  char name[32];
  SlotFiles files;
  std::snprintf(name, sizeof name, "\\save%03d.sav", number);
  files.live = GetFullPath(folder + name);
  std::snprintf(name, sizeof name, "\\save%03ds.sav", number);
  files.sceneStart = GetFullPath(folder + name);
  std::snprintf(name, sizeof name, "\\save%03d.bmp", number);
  files.thumbnail = GetFullPath(folder + name);
  return files;
}

std::array<std::string, CDataScene::kHintLines> CDataScene::TypingHintLines() {
  const auto number = [](size_t n) { return std::to_string(n); };
  return {"入力中：Return で決定、Esc かほかの場所のクリックで取り消し",
          "残るのは" + number(kCommentBytes) + "バイト（全角" + number(kCommentBytes / 2) + "文字）まで、長いと先頭" +
              number(kCutBytes) + "バイト＋「…」"};
}

std::string ClipComment(const std::string& text) {
  if (text.size() <= kCommentBytes) return text;
  return text.substr(0, vost::kernel::ShiftJisFittingLength(text, kCutBytes)) + kEllipsis;
}

CDataScene::~CDataScene() {
  if (CApp* app = GetOwner(); app && m_Editing && app->m_EditText.IsInputActive()) app->m_EditText.EndInput();
}

void CDataScene::Initialize() {
  CApp* app = GetOwner();
  m_Confirm = std::make_unique<CConfirmationWindow>(app);
  m_MenuBar.SetOwner(app);
  m_MenuBar.Initialize();
  m_MenuBar.m_Confirm = m_Confirm.get();
  m_MenuBar.m_Buttons.m_Buttons[m_IsLoad ? 1 : 0].button->Check();
  m_Scale = GetMenuScale();
  _LoadPictures();
  _CreateButtons(m_Scale);
  // Shown comments have the edit field's letters: 8 pixels at the 800-pixel sizes were a smear on
  // a desktop that shows those windows scaled down.
  for (auto& comment : m_Comments) {
    comment = std::make_unique<GameBase::CEditTextTexture>();
    comment->GetTextTexture().GetFont()->m_Height = app->CommentLetters();
  }
  for (int i = 0; i < kSlots; ++i)
    m_Comments[i]->SetPosition(ScaleToPixels(kCommentX + SlotDx(i), m_Scale),
                               ScaleToPixels(kCommentY + SlotDy(i), m_Scale));
  const auto hints = TypingHintLines();
  for (size_t i = 0; i < hints.size(); ++i) {
    m_EditingHints[i] = std::make_unique<GameBase::CEditTextTexture>();
    GameBase::CStringTexture& line = m_EditingHints[i]->GetTextTexture();
    line.GetFont()->m_Height = _HintLetters();
    line.SetMaxCharNum(int(hints[i].size()));
    m_EditingHints[i]->SetText(hints[i]);
  }
  _UpdateSlotButtons();
  for (int i = 0; i < kPages; ++i) m_PageButtons.AddButton(&m_PageButton[i], nullptr);
  for (int i = 0; i < kSlots; ++i) {
    m_SlotButtons.AddButton(&m_SlotButton[i], nullptr);
    m_CommentButtons.AddButton(&m_CommentButton[i], nullptr);
  }
  for (CButtonManager* group : {&m_PageButtons, &m_SlotButtons, &m_CommentButtons}) OpenGroup(*group, app);
  _UpdateSlotButtons();
  const int last = app->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT];
  SetPage(last < 0 ? 0 : last / kSlots % kPages);
  m_PanelZoom.Set(0, 1000, 15);
  m_PanelClosing = false;
  CreateMenuScrollStrip(m_ScrollStrip, m_Scale);
}

ScenePictureFiles CDataScene::ScenePictures(bool load) {
  return {load ? "obj\\e000_101.bmp" : "obj\\e000_100.bmp",
          kMenuFramePicture,
          load ? "obj\\e001_001.bmp" : "obj\\e001_000.bmp",
          "obj\\e003_002.bmp",
          "obj\\e002_000.bmp",
          "obj\\e003_000.bmp",
          "obj\\e003_003.bmp",
          "obj\\e003_001.bmp"};
}

void CDataScene::_LoadPictures() {
  LoadScenePictures({&m_Title, &m_Frame, &m_Panel, &m_Mark, &m_PagePicture, &m_SlotPicture, &m_CommentPicture,
                     &m_DigitPicture},
                    ScenePictures(m_IsLoad));
  if (GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS] != 0) LoadScenePicture(m_Overlay, "obj\\n000_000.bmp");
  m_Digits = GameBase::CDivideTexture(&m_DigitPicture, 10, 1);
}

void CDataScene::_CreateButtons(float s) {
  for (int i = 0; i < kPages; ++i) {
    MakeButton(m_PageButton[i], &m_PagePicture, 10, 5, i, false);
    PlaceMenuButton(m_PageButton[i], kPageX + kPageStep * float(i), kPageY, s);
  }
  for (int i = 0; i < kSlots; ++i) {
    MakeButton(m_SlotButton[i], &m_SlotPicture, 1, 5, 0, false);
    PlaceMenuButton(m_SlotButton[i], kSlotX + SlotDx(i), kSlotY + SlotDy(i), s);
    MakeButton(m_CommentButton[i], &m_CommentPicture, 1, 5, 0, true);
    PlaceMenuButton(m_CommentButton[i], kCommentButtonX + SlotDx(i), kCommentButtonY + SlotDy(i), s);
  }
}

void CDataScene::Restore() {
  m_PageButtons.Restore();
  m_SlotButtons.Restore();
  if (m_Confirm) m_Confirm->Restore();
}

void CDataScene::SetPage(int page) {
  m_Page = page;
  for (int i = 0; i < kPages; ++i) {
    if (i == page) m_PageButton[i].Check();
    else m_PageButton[i].Uncheck();
  }
  for (int i = 0; i < kSlots; ++i) _ReadSlot(i, page);
  _UpdateSlotButtons();
}

void CDataScene::_ReadSlot(int index, int page) {
  const SlotFiles files = GetSlotFiles(SlotNumber(page, index));
  m_Thumbnails[index].Release();
  m_Headings[index] = GameLibrary::CGameData::LoadHeading(files.live, ShownSystemInts());
  if (m_Headings[index].saved) {
    // Not shared: a save writes the file again.
    m_Thumbnails[index].CreateFromFile(files.thumbnail, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    if (m_Comments[index]) m_Comments[index]->SetText(m_Headings[index].comment);
  } else if (m_Comments[index]) {
    m_Comments[index]->SetText("");
  }
}

// Both data files or neither: the scene-start file follows only a written live file, and the
// last-saved mark only both.
void CDataScene::_WriteSlot(int index, int page) {
  CApp* app = GetOwner();
  IStoryScene* story = app->m_pStoryScene;
  if (!story) return;
  const SlotFiles files = GetSlotFiles(SlotNumber(page, index));
  story->StoreTalkData();
  app->m_GameData.m_Comment = m_Headings[index].comment;
  if (!app->m_GameData.Save(files.live, true)) return;
  story->SaveSmallImage(files.thumbnail);
  if (!app->m_SceneStartGameData.Save(files.sceneStart, true)) return;
  app->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = SlotNumber(page, index) - 1;
  SetPage(page);
}

void CDataScene::_WriteComment(int index, int page) {
  CApp* app = GetOwner();
  const SlotFiles files = GetSlotFiles(SlotNumber(page, index));
  std::string text;
  app->m_EditText.GetText(text);
  text = ClipComment(text);
  // A live file that cannot be read any more is not written again as a cleared block.
  GameLibrary::CGameData live;
  if (live.Load(files.live)) {
    live.m_Comment = text;
    live.Save(files.live, false);
  }
  m_Comments[index]->SetText(text);
  SetPage(page);
}

// A live file gone since the page was read leaves the running game as it was and the slot empty.
void CDataScene::_LoadSlot(int index) {
  CApp* app = GetOwner();
  const SlotFiles files = GetSlotFiles(SlotNumber(m_Page, index));
  GameLibrary::CGameData live;
  if (!live.Load(files.live)) return SetPage(m_Page);
  app->m_GameData.Assign(live);
  app->m_SceneStartGameData.Clear();
  app->m_SceneStartGameData.Load(files.sceneStart);
  app->JumpScene(SCENE_JUMP_TO_GAME_MAIN_RESTORE, kLoadTransition, kLoadFrames);
}

void CDataScene::_UpdateSlotButtons() {
  const int flags = GetOwner()->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS];
  for (int i = 0; i < kSlots; ++i) {
    bool enabled = HoldsData(i);
    if (m_IsLoad && enabled) {
      for (const LockedPart& part : kLockedParts)
        if (m_Headings[i].systemInts[size_t(part.systemInt)] == 1 && (flags & part.flag) == 0) enabled = false;
    }
    auto set = [&](CButton& button, CButtonManager& group, bool on) {
      if (on) button.Uncheck();
      else button.Disable();
      if (size_t(i) < group.m_Buttons.size()) group.m_Buttons[size_t(i)].alpha = on ? 255 : kDisabledAlpha;
    };
    set(m_SlotButton[i], m_SlotButtons, !m_IsLoad || enabled);
    set(m_CommentButton[i], m_CommentButtons, enabled);
  }
}

void CDataScene::Update() {
  CApp* app = GetOwner();
  auto& keys = app->GetVirtualKey();
  const bool wasCommentActive = m_CommentActive;
  if (m_Confirm->m_State == CONFIRMATION_OPEN || m_Confirm->m_State == CONFIRMATION_OPENING) {
    if (keys.IsPush(GK_NO)) _UpdateSlotButtons();
    _AnswerQuestion();
  }
  if (!wasCommentActive) m_MenuBar.Update();
  const POINT cursor = app->GetMouse().GetPos();
  m_Confirm->UpdateCursor(keys.IsPush(GK_OK), cursor.x, cursor.y);
  m_Confirm->Update();
  m_PanelZoom.Increment();
  if ((m_MenuBar.m_LastChosen == 0 || m_MenuBar.m_LastChosen == 1) && !m_PanelClosing) {
    m_PanelClosing = true;
    m_PanelZoom.Set(1000, 0, 15);
  }
  m_ScrollStrip.Update();
  if (app->m_pTalkManager) app->m_pTalkManager->StopMessageVoices();
  for (auto& comment : m_Comments) comment->Update();
  for (auto& hint : m_EditingHints) hint->Update();
  if (app->IsSceneBusy()) return;
  if (app->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] & kApplyConfigBit) app->ApplyConfig();
  _UpdateComments();
  if (_UpdateEditing()) return;
  _UpdatePagesAndSlots();
}

void CDataScene::_AnswerQuestion() {
  if (m_Confirm->m_State != CONFIRMATION_OPEN) return;
  if (m_Confirm->m_Answer == 0) {
    // Yes to the menu bar's own questions (quit, back to the title) is the bar's to act on: closed
    // here, it never left.
    if (m_Confirm->m_Message == kLoadMessage) _LoadSlot(m_PendingSlot);
    else if (m_Confirm->m_Message == kSaveMessage || m_Confirm->m_Message == kOverwriteMessage)
      _WriteSlot(m_PendingSlot, m_Page);
    else return;
    m_Confirm->Close();
    _UpdateSlotButtons();
  } else if (m_Confirm->m_Answer == 1) {
    _UpdateSlotButtons();
  }
}

void CDataScene::_UpdateComments() {
  CApp* app = GetOwner();
  m_EditSlot = -1;
  m_CommentActive = false;
  POINT cursor{kOffScreenCursor, kOffScreenCursor};
  bool click = false;
  if (m_Confirm->m_State == CONFIRMATION_CLOSED && !app->IsSceneBusy()) {
    cursor = app->GetMouse().GetPos();
    click = app->GetVirtualKey().IsPush(GK_OK);
  }
  m_CommentButtons.UpdateCursor(click, cursor.x, cursor.y);
  m_CommentButtons.Update();
  for (int i = 0; i < kSlots && m_EditSlot < 0; ++i) {
    if (m_CommentButton[i].IsOver() || m_CommentButton[i].IsCheck()) {
      m_EditSlot = i;
      m_CommentActive = true;
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (m_CommentButton[i].IsEnter()) app->PlaySystemSound2();
    if (m_CommentButton[i].IsOnCheck()) _BeginEditing(i);
  }
}

bool CDataScene::_UpdateEditing() {
  CApp* app = GetOwner();
  if (!app->m_EditText.IsInputActive()) return false;
  app->m_Keyboard.SetGuardTime(0);
  if (app->m_EditText.IsComposing()) m_ImeGuard = kImeQuietFrames;
  else if (m_ImeGuard > 0) --m_ImeGuard;
  const bool quiet = m_ImeGuard == 0;
  const bool secondClick = m_EditingSlot >= 0 && m_CommentButton[m_EditingSlot].IsOnUncheck();
  if (secondClick || (app->m_Keyboard.IsPush(VK_RETURN) && quiet)) {
    _FinishEditing();
    return true;
  }
  if ((app->m_Keyboard.IsPush(VK_ESCAPE) && quiet) || _ClickedAway()) {
    _CancelEditing();
    return true;
  }
  app->m_Keyboard.SetGuardTime(kTypingGuardMs);
  return false;
}

// A left click on neither a comment button nor the field being typed in; the keyboard's click keys
// type.
bool CDataScene::_ClickedAway() {
  CApp* app = GetOwner();
  if (!app->GetMouse().IsPushL() || m_Confirm->m_State != CONFIRMATION_CLOSED || m_EditingSlot < 0) return false;
  for (CButton& button : m_CommentButton)
    if (button.IsOver()) return false;
  const POINT cursor = app->GetMouse().GetPos();
  const auto field = TypingField();
  return float(cursor.x) < field.left || float(cursor.x) >= field.right || float(cursor.y) < field.top ||
         float(cursor.y) >= field.bottom;
}

void CDataScene::_UpdatePagesAndSlots() {
  CApp* app = GetOwner();
  const bool closed = m_Confirm->m_State == CONFIRMATION_CLOSED;
  POINT cursor{kOffScreenCursor, kOffScreenCursor};
  bool click = false;
  if (!m_CommentActive && closed) {
    cursor = app->GetMouse().GetPos();
    click = app->GetVirtualKey().IsPush(GK_OK);
  }
  for (CButtonManager* group : {&m_PageButtons, &m_SlotButtons}) {
    group->UpdateCursor(click, cursor.x, cursor.y);
    group->Update();
  }
  if (app->GetVirtualKey().IsPush(GK_NO) && closed) {
    app->PlaySystemSound1();
    if (app->m_EditText.IsInputActive()) app->m_EditText.EndInput();
    m_Editing = false;
    app->PopScene();
    _UpdateSlotButtons();
    return;
  }
  for (int i = 0; i < kPages; ++i) {
    if (m_PageButton[i].IsEnter()) app->PlaySystemSound2();
    if (m_PageButton[i].IsOnCheck()) {
      app->PlaySystemSound0();
      SetPage(i);
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (m_SlotButton[i].IsEnter()) app->PlaySystemSound2();
    if (m_SlotButton[i].IsOnCheck()) {
      app->PlaySystemSound0();
      _ClickSlot(i);
    }
  }
}

void CDataScene::_ClickSlot(int index) {
  const bool confirmations = GetOwner()->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] != 0;
  if (m_IsLoad) {
    if (!confirmations) return _LoadSlot(index);
    m_PendingSlot = index;
    m_Confirm->Open(kLoadMessage);
  } else if (HoldsData(index)) {
    m_PendingSlot = index;
    m_Confirm->Open(kOverwriteMessage);
  } else if (confirmations) {
    m_PendingSlot = index;
    m_Confirm->Open(kSaveMessage);
  } else {
    _WriteSlot(index, m_Page);
    _UpdateSlotButtons();
  }
}

void CDataScene::_BeginEditing(int index) {
  CApp* app = GetOwner();
  app->PlaySystemSound0();
  for (CButton& button : m_CommentButton)
    if (!button.IsDisable()) button.Uncheck();
  if (app->m_EditText.IsInputActive()) app->m_EditText.EndInput();
  app->m_EditText.SetText(m_Headings[index].comment);
  app->m_EditText.SetPosition(ScaleToPixels(kCommentX + SlotDx(index), m_Scale),
                              ScaleToPixels(kCommentY + SlotDy(index), m_Scale));
  app->m_EditText.UpdateCaret();
  app->m_EditText.BeginInput();
  m_ImeGuard = kImeQuietFrames;
  m_CommentButton[index].Check();
  m_EditSlot = m_EditingSlot = index;
  m_CommentActive = true;
  m_Editing = true;
  _PlaceHint();
}

bool CDataScene::_HasLowerBand() { return GetMenuClientSize().cy > ScaleToPixels(kLowerBandTop, m_Scale); }

int CDataScene::_HintLetters() {
  const int letters = std::max(ScaleToPixels(kHintLetters, m_Scale), kLeastHintLetters);
  if (_HasLowerBand()) return letters;
  const int edge = int(_EdgeWidth());
  int room = letters;
  for (const HintRows& rows : kHintRows) {
    const RowSpanPixels span = _HintRowPixels(rows);
    room = std::min(room, span.bottom - span.top - 2 * (edge + kHintRowsPadding));
  }
  return room;
}

// Whole pixels only: a row a slot or button reaches into is not the plate's.
CDataScene::RowSpanPixels CDataScene::_HintRowPixels(const HintRows& rows) const {
  return {int(std::ceil(rows.top * m_Scale)), int(std::floor(rows.bottom * m_Scale))};
}

void CDataScene::_PlaceHint() {
  const int letters = m_EditingHints[0]->GetTextTexture().GetFont()->m_Height;
  const int edge = int(_EdgeWidth()), left = ScaleToPixels(kHintLeft, m_Scale);
  const bool band = _HasLowerBand();
  const int padding = band ? kHintPadding : kHintRowsPadding, height = letters + 2 * (padding + edge);
  int top = ScaleToPixels(kLowerBandTop + kLowerBandMargin, m_Scale);
  for (int i = 0; i < kHintLines; ++i) {
    int size[2];
    m_EditingHints[i]->GetTextTexture().GetSize(size);
    if (!band) {
      const RowSpanPixels span = _HintRowPixels(kHintRows[i]);
      top = span.top + (span.bottom - span.top - height) / 2;
    }
    m_HintPlates[i] = RECT{left, top, left + size[0] + 2 * (padding + edge), top + height};
    m_EditingHints[i]->SetPosition(left + padding + edge, top + padding + edge);
    top += height + kHintLineGap;
  }
}

void CDataScene::_FinishEditing() {
  CApp* app = GetOwner();
  app->m_EditText.EndInput();
  app->PlaySystemSound0();
  _WriteComment(m_EditingSlot, m_Page);
  _EndEditing();
}

// What was typed is dropped: the slot shows its stored comment again.
void CDataScene::_CancelEditing() {
  CApp* app = GetOwner();
  app->m_EditText.EndInput();
  app->PlaySystemSound1();
  _EndEditing();
}

void CDataScene::_EndEditing() {
  _UpdateSlotButtons();
  m_EditSlot = -1;
  m_CommentActive = false;
  m_Editing = false;
}

bool CDataScene::IsTyping() { return m_Editing && m_EditingSlot >= 0 && GetOwner()->m_EditText.IsInputActive(); }

void CDataScene::Draw() {
  const float s = m_Scale;
  const D3DMATRIX S = Scaling(s, s);
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kLinearFilter, VostGameSDK4th::GameBase::kLinearFilter);
  m_Title.DrawTransform(&S, 0, 0, kWhite);
  m_Frame.DrawTransform(&S, 0, 0, kWhite);
  m_ScrollStrip.Draw();
  m_PageButtons.DrawTransformColor(S, kWhite);
  const SIZE panel = m_Panel.GetSize();
  const float zoom = float(m_PanelZoom.GetValue()) / 1000.0f;
  const D3DMATRIX zoomed =
      MatrixProduct(ScalingAbout(zoom, zoom, float(panel.cx) / 2, float(panel.cy) / 2), S);
  m_Panel.DrawTransform(&zoomed, 0, 0, kWhite);
  if (GetOwner()->GetConfigData().ConfigData[CONFIG_ASPECT_CLASS] == 1) {
    const D3DMATRIX band = DesignPlacement(0, kBandY, s);
    m_Overlay.DrawTransform(&band, 0, 0, kWhite);
  }
  m_SlotButtons.DrawTransformColor(S, kWhite);
  if (IsTyping()) _DrawField();
  for (int i = 0; i < kSlots; ++i) _DrawSlot(i);
  for (int i = 0; i < kSlots; ++i)
    if (HoldsData(i)) _DrawComment(i);
  m_CommentButtons.DrawTransformColor(S, kWhite);
  if (IsTyping()) _DrawHint();
  m_MenuBar.DrawTransform(S);
  m_Confirm->Draw();
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kPointFilter, VostGameSDK4th::GameBase::kPointFilter);
}

void CDataScene::_DrawSlot(int i) {
  const float s = m_Scale, dx = SlotDx(i), dy = SlotDy(i);
  const int number = SlotNumber(m_Page, i);
  if (HoldsData(i)) {
    const D3DCOLOR c = D3DCOLOR(SlotAlpha(i)) << 24 | 0xFFFFFF;
    const int32_t* time = m_Headings[i].systemInts.data() + VostGameSDK4th::GameLibrary::CGameData::kSaveTimeFirst;
    _DrawNumber(time[0], 4, kYearX + dx, kDateY + dy, c, true);
    _DrawNumber(time[1], 2, kLeftPairX + dx, kDateY + dy, c, false);
    _DrawNumber(time[2], 2, kRightPairX + dx, kDateY + dy, c, false);
    _DrawNumber(time[3], 2, kLeftPairX + dx, kTimeY + dy, c, false);
    _DrawNumber(time[4], 2, kRightPairX + dx, kTimeY + dy, c, false);
    const D3DMATRIX thumb = DesignPlacement(kThumbX + dx, kThumbY + dy, s);
    m_Thumbnails[i].DrawTransform(&thumb, 0, 0, c);
    _DrawComment(i);
    _DrawNumber(number, 3, kNumberX + dx, kNumberY + dy, c, true);
  } else {
    _DrawNumber(number, 3, kNumberX + dx, kNumberY + dy, m_IsLoad ? kEmptyLoadDigits : kWhite, true);
  }
  const int last = GetOwner()->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT];
  if (last == SlotNumber(m_Page, i) - 1 && HoldsData(i)) {
    const D3DMATRIX mark = DesignPlacement(kMarkX + dx, kMarkY + dy, s);
    m_Mark.DrawTransform(&mark, 0, 0, kWhite);
  }
}

// The field being typed in: an edge of the checked colour around its ground.
void CDataScene::_DrawField() { DrawFramed(TypingField(), _EdgeWidth(), kFieldEdge, kFieldGround); }

// As laid out, or wider where the letters typed and the caret reach further (the edit field's
// letters are not scaled with the page: a full field is wider than the frame at some sizes).
Base::Graphics::Graphics3D::RECTF CDataScene::TypingField() {
  auto field = FieldRect(std::max(m_EditingSlot, 0), m_Scale);
  GameBase::CEditTextTexture& edit = GetOwner()->m_EditText;
  GameBase::CStringTexture& text = edit.GetTextTexture();
  int reach = edit.GetCaretPosition().x + edit.GetCaretWidth();
  const int last = text.GetCharCount(0) - 1;
  int at[2], size[2];
  if (last >= 0 && text.GetCharPosition(0, last, at) && text.GetCharSize(0, last, size))
    reach = std::max(reach, at[0] + size[0]);
  field.right = std::max(field.right, float(reach) + kFieldGap + _EdgeWidth());
  return field;
}

// The lines on their plates, edged as the field is.
void CDataScene::_DrawHint() {
  for (int i = 0; i < kHintLines; ++i) {
    const RECT& plate = m_HintPlates[i];
    DrawFramed({float(plate.left), float(plate.top), float(plate.right), float(plate.bottom)}, _EdgeWidth(),
               kFieldEdge, kHintGround);
    m_EditingHints[i]->Draw();
  }
}

float CDataScene::_EdgeWidth() const { return std::max(1.0f, float(int(kFieldBorder * m_Scale))); }

void CDataScene::_DrawComment(int i) {
  if (m_CommentButton[i].IsCheck()) {
    GetOwner()->m_EditText.Draw();
    return;
  }
  m_Comments[i]->GetTextTexture().SetAlpha(SlotAlpha(i));
  m_Comments[i]->Draw();
}

// Padded numbers show every place; the others (two places) their tens only from 10.
void CDataScene::_DrawNumber(int value, int digits, float x, float y, D3DCOLOR color, bool padded) {
  int divisor = 1;
  for (int k = 1; k < digits; ++k) divisor *= 10;
  for (int k = 0; k < digits; ++k, divisor /= 10) {
    if (!padded && k + 1 < digits && value < divisor) continue;
    const D3DMATRIX placed = DesignPlacement(x + kDigitStep * float(k), y, m_Scale);
    m_Digits.DrawTransform(placed, 0, 0, color, value / divisor % 10, 0);
  }
}

}  // namespace Velmora
