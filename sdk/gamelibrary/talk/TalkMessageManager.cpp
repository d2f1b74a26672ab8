/*
 * Runs the message line, window, wait mark and backlog view as one unit. The constructor reads the
 * settings and lays the four tasks out. The request methods only leave a value in windowRequest or
 * textRequest, and Update acts on it once window and text are in a fitting state. m_Data follows
 * what is shown and is what a save copies; SetSaveData turns such a record back into requests, so
 * its result appears from the next Update on.
 */
#include "sdk/gamelibrary/talk/TalkMessageManager.h"

#include <algorithm>
#include <cstdlib>

#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/math/SaturatedInt.h"

namespace VostGameSDK4th::GameLibrary {

using Base::AppFrame::CInitializerScript;

namespace {


int Setting(const std::string& key) { return CInitializerScript::GetInt(key); }
std::string Text(const std::string& key) { return CInitializerScript::GetString(key); }
float FloatSetting(const std::string& key) { return std::strtof(Text(key).c_str(), nullptr); }
// Builds an opaque ARGB value from the keys ending in R, G and B. Each part keeps its low eight
// bits: 255, 128 and 0 give 0xFFFF8000, and 300 would count as 44.
DWORD Colour(const std::string& prefix) {
  return 0xFF000000 | DWORD(Setting(prefix + "R") & 0xFF) << 16 | DWORD(Setting(prefix + "G") & 0xFF) << 8 |
         DWORD(Setting(prefix + "B") & 0xFF);
}

// The settings of the message window, read in one pass in the order of their table.
struct MessageSettings {
  float scale;
  int Scaled(const std::string& key) const { return Base::Math::ScaledPlace(Setting(key), scale); }

  std::string waitMarkFile;
  int waitMarkPattern;
  float waitMarkSpeed;
  int waitMarkX, waitMarkY;
  std::string winFile;
  int winX, winY;
  int plateDisable;
  std::string plateFile;
  int plateX, plateY, plateBottomX, plateBottomY;
  int showType, plateShowType;
  std::string squareFile;
  int squareX, squareY, squareMovement;
  int nameX, nameY, textX, textY;
  int font, fontQuality, fontType, fontSize;
  DWORD textColour, nameColour, logColour;
  int charInterval, lineInterval, maxChars, maxLines;
  std::string glasses[3];
  int rpgWinX, rpgWinY, rpgTextX, rpgTextY, rpgFontSize, rpgMaxChars, rpgMaxLines;
  std::string declFile;

  // The play view swaps the plate's disable, file and position keys and the declaration file; the
  // plate's bottom place comes from the same keys in both views.
  MessageSettings(float s, bool playView) : scale(s) {
    const std::string plate = playView ? "MsgWinButtonPlatePlayView" : "MsgWinButtonPlate";
    waitMarkFile = Text("MsgWaitMarkFilename");
    waitMarkPattern = Setting("MsgWaitMarkPattern");
    waitMarkSpeed = FloatSetting("MsgWaitMarkSpeed");
    waitMarkX = Scaled("MsgWaitMarkPosX"), waitMarkY = Scaled("MsgWaitMarkPosY");
    winFile = Text("MsgWinFilename");
    winX = Scaled("MsgWinPosX"), winY = Scaled("MsgWinPosY");
    plateDisable = Setting(plate + "Disable");
    plateFile = Text(plate + "Filename");
    plateX = Scaled(plate + "PosX"), plateY = Scaled(plate + "PosY");
    plateBottomX = Scaled("MsgWinButtonPlateBottomPosX"), plateBottomY = Scaled("MsgWinButtonPlateBottomPosY");
    showType = Setting("MsgWinShowType"), plateShowType = Setting("MsgWinButtonShowType");
    squareFile = Text("MsgWinSquareFilename");
    squareX = Scaled("MsgWinSquarePosX"), squareY = Scaled("MsgWinSquarePosY");
    squareMovement = Scaled("MsgWinSquareMovement");
    nameX = Scaled("MsgNamePosX"), nameY = Scaled("MsgNamePosY");
    textX = Scaled("MsgStringPosX"), textY = Scaled("MsgStringPosY");
    font = Setting("MsgFont"), fontQuality = Setting("MsgFontQuality"), fontType = Setting("MsgFontType");
    fontSize = Scaled("MsgFontSize");
    textColour = Colour("MsgColor"), nameColour = Colour("MsgNameColor"), logColour = Colour("MsgLogColor");
    charInterval = Setting("MsgCharInterval"), lineInterval = Setting("MsgLineInterval");
    maxChars = Setting("MsgMaxCharNum"), maxLines = Setting("MsgMaxLineNum");
    for (int i = 0; i < 3; ++i) glasses[i] = Text("GlassesFrameName" + std::to_string(i));
    rpgWinX = Scaled("RpgMsgWinPosX"), rpgWinY = Scaled("RpgMsgWinPosY");
    rpgTextX = Scaled("RpgMsgStringPosX"), rpgTextY = Scaled("RpgMsgStringPosY");
    rpgFontSize = Scaled("RpgMsgFontSize");
    rpgMaxChars = Setting("RpgMsgMaxCharNum"), rpgMaxLines = Setting("RpgMsgMaxLineNum");
    declFile = Text(playView ? "MsgButtonPlayViewDeclFilename" : "MsgButtonDeclFilename");
  }

  MsgTextLayout Layout(DWORD colour, int x, int y) const {
    MsgTextLayout layout;
    layout.fontFace = font, layout.fontQuality = fontQuality, layout.fontType = fontType;
    layout.fontSize = fontSize;
    layout.textColor = colour;
    layout.charInterval = charInterval, layout.lineInterval = lineInterval;
    layout.charsPerLine = maxChars, layout.lines = maxLines;
    layout.x = x, layout.y = y;
    return layout;
  }
};

}  // namespace

// The action table is filled with -1 and the wait mark gets its image before _ReadDeclarations
// runs, because that call fills the table and may release the image again.
CTalkMessageManager::CTalkMessageManager(CConfigData* config, bool playView)
    : mediator<CTalkManager>(nullptr), m_PlayView(playView), m_pConfig(config) {
  m_Msg = std::make_unique<CTalkMsgTask>(this, config);
  m_Log = std::make_unique<CTalkMsgLogTask>(this, config);
  m_Win = std::make_unique<CTalkMsgWinTask>(this, config);
  m_WaitMark = std::make_unique<CTalkMsgWaitMarkTask>(config);
  std::fill(std::begin(m_ActionTable), std::end(m_ActionTable), -1);

  // Places are written for a width of 1280: a screen 1920 wide gives a scale of 1.5.
  const float s = float(config->m_ScreenWidth) / 1280.0f;
  const MessageSettings set(s, playView);
  // Vertical shift for aspect class 1, otherwise 0. It goes to the wait mark, normal window,
  // plate, name, text, backlog and declared buttons; the square image and the battle layout take
  // their places without it.
  const int d = config->ConfigData[CONFIG_ASPECT_CLASS] == 1 ? set.squareMovement : 0;

  m_WaitMark->SetImage(set.waitMarkFile, set.waitMarkPattern, set.waitMarkSpeed);
  m_WaitMark->x = set.waitMarkX, m_WaitMark->y = set.waitMarkY + d;

  m_NormalWinX = set.winX, m_NormalWinY = set.winY + d;
  m_Win->SetWindowImage(set.winFile, m_NormalWinX, m_NormalWinY);
  m_Win->SetPlate(set.plateFile, set.plateX, set.plateY + d, set.plateBottomX, set.plateBottomY + d);
  m_Win->plateEnabled = set.plateDisable == 0;
  m_Win->showType = set.showType;
  m_Win->plateShowType = set.plateShowType;
  m_Win->SetSquare(set.squareFile, set.squareX, set.squareY);

  m_Msg->SetNameLayout(set.Layout(set.nameColour, set.nameX, set.nameY + d));
  m_NormalText = set.Layout(set.textColour, set.textX, set.textY + d);
  m_Msg->SetLayout(m_NormalText);
  // The battle layout starts as a copy, so font, colour and spacing follow the normal text until
  // SetRpgTextColor changes the colour; size, line limits and place are its own.
  m_RpgText = m_NormalText;
  m_RpgText.fontSize = set.rpgFontSize;
  m_RpgText.charsPerLine = set.rpgMaxChars, m_RpgText.lines = set.rpgMaxLines;
  m_RpgText.x = set.rpgTextX, m_RpgText.y = set.rpgTextY;
  m_RpgWinX = set.rpgWinX, m_RpgWinY = set.rpgWinY;

  m_Log->SetNameLayout(set.Layout(set.logColour, set.nameX, set.nameY + d));
  m_Log->SetLayout(set.Layout(set.logColour, set.textX, set.textY + d));
  m_Win->SetGlassesFrames(set.glasses[0], set.glasses[1], set.glasses[2]);
  _ReadDeclarations(set.declFile, s, d);

  // The limit is kept twice, in the backlog view and in the record that PushLog trims; change both
  // together.
  m_Log->SetCapacity(TalkMessageManagerData::kDefaultBacklogCapacity);
  m_Data.m_BacklogCapacity = TalkMessageManagerData::kDefaultBacklogCapacity;
  m_RpgLayout = false;
  plateDrawnByManager = true;
}

CTalkMessageManager::~CTalkMessageManager() = default;

// Creates the declared buttons in the window and notes which one serves each action. When several
// name the same action, the last one wins; a button without a known action is created but gets no
// table entry.
void CTalkMessageManager::_ReadDeclarations(const std::string& file, float scale, int squareOffset) {
  const MsgButtonDecl decl = ReadMsgButtonDecl(file, scale, squareOffset);
  if (decl.disableWaitMark) m_WaitMark->ReleaseImage();
  for (const MsgButtonDeclEntry& entry : decl.buttons) {
    m_Win->Create(entry.index, entry.layer, entry.record);
    if (entry.action >= 0) m_ActionTable[entry.action] = entry.index;
  }
}

int CTalkMessageManager::GetActionButton(int action) const {
  return action >= 0 && action < kActionTableSize ? m_ActionTable[action] : -1;
}

// --- task slots ---

void CTalkMessageManager::Initialize() {
  m_Win->Initialize(), m_WaitMark->Initialize(), m_Msg->Initialize(), m_Log->Initialize();
}
void CTalkMessageManager::Restore() { m_Win->Restore(), m_WaitMark->Restore(), m_Msg->Restore(), m_Log->Restore(); }
void CTalkMessageManager::Suspend() { m_Win->Suspend(), m_WaitMark->Suspend(), m_Msg->Suspend(), m_Log->Suspend(); }
void CTalkMessageManager::Resume() { m_Win->Resume(), m_WaitMark->Resume(), m_Msg->Resume(), m_Log->Resume(); }
void CTalkMessageManager::Finalize() {
  m_Win->Finalize(), m_WaitMark->Finalize(), m_Msg->Finalize(), m_Log->Finalize();
}

// Starts typing the text or shows it whole; the name appears at once in either case. The voice
// plays only while voiceStarted is false, so that flag must be cleared before a new message can
// speak, and a second start of the same message stays silent.
void CTalkMessageManager::_StartText(bool whole) {
  m_Msg->GetNameTexture().Show();
  if (whole) _Text().Show();
  else _Text().StartIn();
  textRequest = kTextNone;
  // Set as soon as typing starts, so a save made halfway brings the message back as whole text.
  m_Data.m_Complete = true;
  if (voiceStarted) return;
  m_Msg->PlayVoice();
  voiceStarted = true;
}

// Carries out the pending requests, then updates the tasks. StartMessage on a hidden window leaves
// kWindowShow and kTextStart: the window starts to show, the text request waits while the state is
// kShowing, and _StartText runs in the Update that finds kShown. HideWindow with text on screen
// leaves kTextFade and kWindowHide: the fade begins, and the window request stays pending until
// the text is no longer visible.
void CTalkMessageManager::Update() {
  CTalkMsgWinTask& win = *m_Win;
  // A text fading out does not bring the mark back: it went when the fade began.
  if (_TextShownSteady() && !_Text().IsIn() && !m_WaitMark->active && !m_RpgLayout) {
    m_WaitMark->active = true;
    m_WaitMark->SetCounter(0.0f);
  }
  if (windowRequest == kWindowShow) win.StartShow();
  if (windowRequest == kWindowShowAtOnce) win.SetShown();
  if (windowRequest == kWindowShow || windowRequest == kWindowShowAtOnce) {
    windowRequest = kWindowNone;
    m_Data.m_Window = true;
  }
  if (textRequest == kTextFade || textRequest == kTextClear) {
    m_WaitMark->active = false;
    if (textRequest == kTextFade) m_Msg->FadeOut();
    else m_Msg->Clear();
    textRequest = kTextNone;
    // The record drops the text at the start of the fade, so a save from here on does not bring it
    // back.
    m_Data.m_Complete = false;
    m_Msg->StopVoice();
  }
  // The window goes only once the text has gone.
  if ((windowRequest == kWindowHide || windowRequest == kWindowHideAtOnce) && !_Text().IsVisible()) {
    if (windowRequest == kWindowHide) win.StartHide();
    else win.SetHidden();
    windowRequest = kWindowNone;
    m_Data.m_Window = false;
  }
  // The text comes only once the window is there.
  const bool windowThere = win.GetState() == CTalkMsgWinTask::kShown || win.GetState() == CTalkMsgWinTask::kHiding;
  // A hide still waiting for its text holds new text back too; otherwise text would start in a
  // window about to go.
  const bool windowLeaving = windowRequest == kWindowHide || windowRequest == kWindowHideAtOnce;
  if ((textRequest == kTextStart || textRequest == kTextShowWhole) && windowThere && !windowLeaving)
    _StartText(textRequest == kTextShowWhole);
  win.Update();
  // While the backlog is open the message stands still: typing and mark do not advance, though the
  // requests above are still handled.
  if (!m_Log->IsOpen()) m_WaitMark->Update(), m_Msg->Update();
  m_Log->Update();
  win.UpdateGlassesFrames();
}

void CTalkMessageManager::Draw() {
  m_Win->Draw();
  if (!m_Log->IsOpen()) m_WaitMark->Draw(), m_Msg->Draw();
  m_Log->Draw();
  if (plateDrawnByManager) m_Win->DrawWindow();
}

// --- requests ---

void CTalkMessageManager::_RequestWindowShow() {
  // An at-once show is not weakened to an animated one, and a window that is shown or on its way
  // in gets no new request.
  const int state = m_Win->GetState();
  if (windowRequest != kWindowShowAtOnce && (state == CTalkMsgWinTask::kHidden || state == CTalkMsgWinTask::kHiding))
    windowRequest = kWindowShow;
}

void CTalkMessageManager::StartMessage() {
  _RequestWindowShow();
  // A pending whole-text show outranks typing, and text already typing or standing is not started
  // again; text fading out may be.
  if (textRequest != kTextShowWhole && !_TextShownSteady()) textRequest = kTextStart;
}

void CTalkMessageManager::CompleteMessage() {
  _RequestWindowShow();
  // Typing text counts as unfinished, so a call during typing jumps to the whole text.
  if (!(_Text().IsVisible() && !_Text().IsIn())) textRequest = kTextShowWhole;
}

void CTalkMessageManager::FadeOutMessage() {
  // Only text that is on screen and not already going out can fade; a start still pending with no
  // text shown is left alone.
  if (textRequest != kTextClear && _TextShownSteady()) textRequest = kTextFade;
}

void CTalkMessageManager::HideWindow() {
  FadeOutMessage();
  const int state = m_Win->GetState();
  if (windowRequest != kWindowHideAtOnce && (state == CTalkMsgWinTask::kShowing || state == CTalkMsgWinTask::kShown))
    windowRequest = kWindowHide;
}

bool CTalkMessageManager::IsMessageVisible() {
  // Relies on the enum order: start, show whole and fade lie side by side, and kTextClear after
  // them does not count as visible.
  return _Text().IsVisible() || (textRequest >= kTextStart && textRequest <= kTextFade);
}

bool CTalkMessageManager::IsMessageTyping() { return _Text().IsIn() || textRequest == kTextStart; }

bool CTalkMessageManager::IsMessageHiding() { return _Text().IsOut() || textRequest == kTextFade; }

bool CTalkMessageManager::IsWindowMoving() {
  const int state = m_Win->GetState();
  return state == CTalkMsgWinTask::kShowing || state == CTalkMsgWinTask::kHiding || windowRequest == kWindowShow ||
         windowRequest == kWindowHide;
}

bool CTalkMessageManager::IsSecondVoiceTable() const {
  const MSG_INFO& message = m_Data.m_Current;
  return message.m_VoiceFile.empty() ||
         IsSecondVoiceType(message.m_VoiceType);
}

// --- backlog ---

void CTalkMessageManager::CloseLog() {
  m_Log->Close();
  m_Log->GetVoice().Stop();
}

void CTalkMessageManager::ShowOlderLog() {
  // A closed view opens at entry 0; each further call goes one entry on, and stays where it is
  // when there is no next one.
  if (!m_Log->IsOpen()) m_Log->Show(0);
  else if (m_Log->GetEntry(m_Log->GetShownIndex() + 1)) m_Log->Show(m_Log->GetShownIndex() + 1);
  m_Log->GetVoice().Stop();
}

// --- save record and layouts ---

void CTalkMessageManager::Reset() {
  // The layout is left as it is: a battle layout stays in force through a reset.
  m_Log->GetEntries().clear();
  m_Log->GetVoice().Stop();
  m_Msg->Clear();
  m_Win->SetHidden();
  m_Log->Close();
  m_WaitMark->active = false;
  m_Data = TalkMessageManagerData{};
  m_Msg->StopVoice();
  m_Log->GetVoice().Stop();
  voiceStarted = false;
  windowRequest = kWindowNone;
  textRequest = kTextNone;
}

// Works through requests: window and text are marked to appear, and Update shows them. A record
// with m_Complete false has its message loaded but not shown.
void CTalkMessageManager::SetSaveData(const TalkMessageManagerData& data) {
  Reset();
  const int state = m_Win->GetState();
  if (data.m_Window && (state == CTalkMsgWinTask::kHidden || state == CTalkMsgWinTask::kShowing))
    windowRequest = kWindowShowAtOnce;
  GameBase::CStringTexture& text = _Text();
  // Each setting goes both to the texture that draws the text and to m_Data, which the next save
  // copies.
  text.SetInWait(data.m_GlyphInWait);
  text.SetOutWait(data.m_GlyphOutWait);
  text.SetInMotionKind(data.m_InMotionKind);
  text.SetInMotionFrame(data.m_InMotionFrames);
  text.SetOutMotionKind(data.m_OutMotionKind);
  text.SetOutMotionFrame(data.m_OutMotionFrames);
  m_Data.m_GlyphInWait = data.m_GlyphInWait, m_Data.m_GlyphOutWait = data.m_GlyphOutWait;
  m_Data.m_InMotionKind = data.m_InMotionKind, m_Data.m_InMotionFrames = data.m_InMotionFrames;
  m_Data.m_OutMotionKind = data.m_OutMotionKind, m_Data.m_OutMotionFrames = data.m_OutMotionFrames;
  // The limit comes before the entries, since PushLog trims to it.
  m_Log->SetCapacity(data.m_BacklogCapacity);
  m_Data.m_BacklogCapacity = data.m_BacklogCapacity;
  m_Msg->SetMessage(data.m_Current);
  m_Data.m_Current = data.m_Current;
  voiceStarted = false;
  if (data.m_Complete) CompleteMessage();
  // CompleteMessage has only left a request, so the flags are copied here; a save made before the
  // next Update then matches the loaded one.
  m_Data.m_Window = data.m_Window, m_Data.m_Complete = data.m_Complete;
  voiceStarted = true;  // a restored message does not replay its voice
  // The list is newest first and PushLog adds at the front, so it is walked from the oldest:
  // stored C, B, A is pushed as A, B, C and ends up as C, B, A again.
  for (auto entry = data.m_Backlog.rbegin(); entry != data.m_Backlog.rend(); ++entry) {
    m_Log->PushEntry(*entry);
    m_Data.PushLog(*entry);
  }
}

void CTalkMessageManager::ChangeRpgLayout(const std::string& windowImage, bool force) {
  // With force the layout is applied again while already on, which takes in another window image
  // or a colour set since.
  if (!force && m_RpgLayout) return;
  m_Win->LoadOtherWindowImage(windowImage, m_RpgWinX, m_RpgWinY);
  m_Msg->SetLayout(m_RpgText);
  m_RpgLayout = true;
}

void CTalkMessageManager::ChangeNormalLayout() {
  if (!m_RpgLayout) return;
  m_Win->SetPosition(m_NormalWinX, m_NormalWinY);
  m_Msg->SetLayout(m_NormalText);
  m_RpgLayout = false;
}

}  // namespace VostGameSDK4th::GameLibrary
