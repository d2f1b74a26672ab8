/*
 * Plays a talk script frame by frame, joining the command interpreter to pictures, messages, sound
 * and choices. PlayScriptFrom loads a script and seeks a command; from then on Update steps the
 * parts, counts down the wait and runs commands once no wait or message stands in the way.
 * UpdateInput offers a press to one consumer after another, and what is left can complete the line
 * or fade it out, which lets Update run commands again. The wait, the skip and auto modes and the
 * script position share one record, m_Data, which saving copies out and loading rebuilds.
 */
#include "sdk/gamelibrary/talk/TalkManager.h"

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FilePool.h"
#include "sdk/base/math/SaturatedInt.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace {

constexpr unsigned kBaseLayerColor = 0xFF000000u;
// Stands in for the id of a following command when there is none. _RunCommands marks it read at
// the end of a script, and IsSkip looks it up for a last command.
constexpr uint32_t kEndOfScript = uint32_t(-2);

using WinTask = CTalkMsgWinTask;
using Msgs = CTalkMessageManager;

// Uncheck is what lifts the disabled state. It is called just on a disabled button, so enabling
// one that is already enabled leaves its check mark alone. A null button is accepted because a
// window may lack the action.
void SetButtonEnabled(GameBase::IButton* button, bool enabled) {
  if (!button) return;
  if (enabled && button->IsDisable()) button->Uncheck();
  else if (!enabled && !button->IsDisable()) button->Disable();
}

void SetButtonChecked(GameBase::IButton* button, bool checked) {
  if (!button) return;
  if (checked && !button->IsCheck()) button->Check();
  else if (!checked && button->IsCheck()) button->Uncheck();
}

}  // namespace

CTalkManager::CTalkManager(CConfigData* config, GameBase::CTexturePool* texturePool, Base::Input::CVirtualKey* keys,
                           Base::Input::IMouse* mouse, bool playView)
    : mediator(nullptr),
      m_PlayView(playView),
      m_Config(config),
      m_TexturePool(texturePool),
      m_Keys(keys),
      m_Mouse(mouse),
      m_Factory(this) {
  // Paired with RemoveNotifyUpdateConfig in the destructor; the configuration is not owned and may
  // outlive this object.
  m_Config->AddNotifyUpdateConfig(this);
  m_Control = std::make_unique<CScriptCommandControl>(&m_Factory);
  m_Cg = std::make_unique<CTalkCgImageManager>(config, texturePool);
  m_Message = std::make_unique<CTalkMessageManager>(config, playView);
  m_Sound = std::make_unique<CTalkSoundManager>(config);
  m_Selection = std::make_unique<CTalkSelectionManager>(config);
  m_Message->SetOwner(this);
  m_Sound->SetOwner(this);
  _CreateBaseLayer();
  _CutToCurrent();
  // Must follow the creation of m_Message, whose text texture and record it writes.
  OnUpdateConfig(config);
}

// Pending loads are dropped while the picture and sound managers still exist, and the
// configuration listener goes before m_Message, which OnUpdateConfig dereferences.
CTalkManager::~CTalkManager() {
  Base::File::CFilePool::GetInstance()->ClearLoaded();
  _DropPendingLoads();
  m_Config->RemoveNotifyUpdateConfig(this);
  m_Selection.reset();
  m_Sound.reset();
  m_Message.reset();
  m_Cg.reset();
  m_Control.reset();
}

// Update asks this owner whether the device is lost and runs no script commands while it is.
void CTalkManager::SetDrawFrame(Base::Graphics::Graphics3D::CDirect3DDrawFrame* frame) {
  SetOwner(frame);
  m_Control->SetOwner(frame);
}

// --- set-up ---

void CTalkManager::_CreateBaseLayer() {
  const int id = CTalkCgImageManager::kBaseLayerId;
  m_Cg->LoadImageColor(id, false, kBaseLayerColor, m_Config->m_ScreenWidth, m_Config->m_ScreenHeight);
  m_Cg->EndInMotion(id);
}

// A transition of no kind and zero frames is started and ended in the same call, so layers set
// just before it do not wait for an effect.
void CTalkManager::_CutToCurrent() {
  m_Cg->StartTrans(Base::Graphics::Graphics3D::Trans_None, 0);
  m_Cg->EndTrans();
}

void CTalkManager::_DropPendingLoads() {
  m_Cg->ClearRequest();
  m_Sound->ClearRequest();
}

// Speed 100 leaves all three values 0. From 50 down, the wait between glyphs grows by one for
// every 5 points: 50 gives 1, 0 gives 11, with a fade of 10 frames.
void CTalkManager::OnUpdateConfig(CConfigData*) {
  const int speed = _Config(CONFIG_MESSAGE_SPEED);
  int inWait = 0, kind = 0, frames = 0;
  if (speed < 100) {
    kind = 1;
    // Above 50 the wait stays 1 and Update steps the text several times a frame, so the fade is
    // lengthened to match: speed 80 gives 5 * 6 / 2 = 15 frames and six extra steps.
    if (speed > 50) inWait = 1, frames = 5 * ((speed - 50) / 5) / 2;
    else inWait = (50 - speed) / 5 + 1, frames = 10;
  }
  GameBase::CStringTexture& text = m_Message->GetMsgTask().GetTextTexture();
  text.SetInWait(inWait);
  text.SetInMotionKind(kind);
  text.SetInMotionFrame(frames);
  TalkMessageManagerData& data = m_Message->GetData();
  data.m_GlyphInWait = inWait, data.m_InMotionKind = kind, data.m_InMotionFrames = frames;
}

// --- script ---

bool CTalkManager::PlayScript(const std::string& file) { return PlayScriptFrom(file, 1); }

// Returns false when the script does not load. By then the old pending loads are gone and m_Data
// already names the new script and command.
bool CTalkManager::PlayScriptFrom(const std::string& file, int commandId) {
  DebugTrace("スクリプト再生 : %s", file.c_str());
  Base::File::CFilePool::GetInstance()->ClearLoaded();
  _DropPendingLoads();
  m_Finished = false;
  m_Data.m_ScriptName = file;
  m_Data.m_CommandId = uint32_t(commandId);
  CScriptToolHelper::GetInstance()->SetScriptName(file);
  if (!m_Control->Load(file)) {
    // In the log whether or not the debug window is on: a player's script that does not load.
    DebugLog("スクリプト再生失敗 : %s[%s]", VostReadablePath(file).c_str(), m_Control->GetLoadRefusal().c_str());
    CScriptToolHelper::GetInstance()->NoteUnplayableScript();
    return false;
  }
  m_Control->Seek(commandId);
  return true;
}

// Wipes the whole record, skip and auto mode included; a caller that wants to keep them must save
// them first, as Reset does.
void CTalkManager::_StopScript() {
  m_Data = TalkManagerData{};
  m_Control->Clear();
  Base::File::CFilePool::GetInstance()->ClearLoaded();
  _DropPendingLoads();
}

// Returns every part to its start but carries four flags across: skip, auto mode, and the message
// record's window and complete flags. They are read before _StopScript, which clears m_Data.
void CTalkManager::Reset() {
  const bool skip = m_Data.m_Skip, autoMode = IsAutoMode();
  const bool window = m_Data.m_Message.m_Window, complete = m_Data.m_Message.m_Complete;
  _StopScript();
  m_Cg->Reset();
  m_Message->Reset();
  m_Sound->Reset();
  m_Data = TalkManagerData{};
  if (skip) m_Data.m_Skip = true;
  if (autoMode) SetAutoMode(true);
  if (window) m_Data.m_Message.m_Window = true;
  if (complete) m_Data.m_Message.m_Complete = true;
  _CreateBaseLayer();
  _CutToCurrent();
  m_Selection->SetState(CTalkSelectionManager::kStateNone);
  m_Selection->Clear();
  m_Selection->SetActive(false);
  Base::File::CFilePool::GetInstance()->ClearLoaded();
  _DropPendingLoads();
  m_Cg->Update();
  for (int i = 0; i < 3; ++i) m_Message->Update();
}

// --- images ---

int CTalkManager::ScaleByEffectSpeed(int frames) const {
  // The setting is a percentage of the length, so a higher value lasts longer: 30 frames become 15
  // at 50 and 60 at 200. At 0 every length becomes 0.
  const float factor = float(double(_Config(CONFIG_EFFECT_SPEED)) / 100.0);
  return Base::Math::SaturatedInt(double(float(frames) * factor));
}

// Rounds toward zero: at 60 frames a second 500 ms is 30 frames, and 33 ms is 1980 / 1000 = 1. A
// product past the 32-bit range can come out negative, which SetWait turns into no wait.
int CTalkManager::FramesFromMs(int ms) const {
  // Script times wrap as 32-bit products, as the scripts were written against.
  return int32_t(uint32_t(m_Config->m_FPS) * uint32_t(ms)) / 1000;
}

// The base layer is made again so that one exists whatever the deletion removed.
void CTalkManager::DeleteCgAll() {
  m_Cg->DeleteImageAll(false);
  _CreateBaseLayer();
}

// Takes unscaled frames; a caller that scales them first would apply the effect speed twice.
void CTalkManager::StartTrans(int kind, int frames) { m_Cg->StartTrans(kind, ScaleByEffectSpeed(frames)); }

void CTalkManager::StartFlash(int total, int fadeOut, int hold, int fadeIn) {
  // A fade of -1 is absent and stays so at any effect speed.
  auto scale = [this](int frames) { return frames < 0 ? frames : ScaleByEffectSpeed(frames); };
  m_Cg->StartFadeTrans(Base::Graphics::Graphics3D::Trans_FlushFade, scale(total), scale(fadeOut), scale(hold),
                       scale(fadeIn));
}

void CTalkManager::SetScreenOffset(int x, int y) {
  m_Cg->SetPointerPos(x, y);
  m_Message->GetWinTask().SetScreenOffset(x, y);
}

// --- window and message ---

void CTalkManager::ShowMsgWindowImmediately() {
  // A window already fully shown gets no request. windowVisible is set in any case, which ends a
  // hide made by the player.
  const int state = m_Message->GetWinTask().GetState();
  if (state == WinTask::kHidden || state == WinTask::kShowing) m_Message->windowRequest = Msgs::kWindowShowAtOnce;
  windowVisible = true;
}

void CTalkManager::ShowMsgWindow() {
  if (_StartTextAtOnce()) {
    ShowMsgWindowImmediately();
    return;
  }
  const int state = m_Message->GetWinTask().GetState();
  // A pending request to show at once is not downgraded to the animated one, and a window on its
  // way out is turned round.
  if (m_Message->windowRequest != Msgs::kWindowShowAtOnce && (state == WinTask::kHidden || state == WinTask::kHiding))
    m_Message->windowRequest = Msgs::kWindowShow;
  windowVisible = true;
}

// Closes the backlog and asks for text and window to go, but leaves windowVisible alone: that flag
// records the player's hide, and clearing it would stop the script.
void CTalkManager::HideMsgWindowImmediately() {
  m_Message->CloseLog();
  if (m_Message->GetMsgTask().GetTextTexture().IsVisible()) m_Message->textRequest = Msgs::kTextClear;
  if (m_Message->GetWinTask().GetState() != WinTask::kHidden) m_Message->windowRequest = Msgs::kWindowHideAtOnce;
}

void CTalkManager::HideMsgWindow() {
  if (_StartTextAtOnce()) {
    HideMsgWindowImmediately();
    return;
  }
  m_Message->CloseLog();
  m_Message->HideWindow();
}

// Hides the window for the player unless it is still appearing, has an animated show pending, or
// is hidden with no request. Clearing windowVisible also pauses commands and timed waits until a
// press brings it back.
void CTalkManager::SyncMsgWindowVisible() {
  const int state = m_Message->GetWinTask().GetState();
  const int request = m_Message->windowRequest;
  const bool nothingToHide = (state == WinTask::kHidden && request != Msgs::kWindowShow &&
                              request != Msgs::kWindowShowAtOnce && request != Msgs::kWindowHide) ||
                             state == WinTask::kShowing || request == Msgs::kWindowShow;
  if (!nothingToHide) windowVisible = false;
}

// A refused message changes nothing here. An accepted one enters both the backlog and the record,
// and voiceStarted goes back to false so that its voice counts as pending before it sounds.
bool CTalkManager::SetMessage(const MSG_INFO& info) {
  if (!m_Message->GetMsgTask().SetMessage(info)) return false;
  m_Message->GetLogTask().PushEntry(info);
  m_Message->GetData().PushLog(info);
  m_Message->GetData().m_Current = info;
  m_Message->voiceStarted = false;
  _ComputeAutoWait(info.m_Text);
  return true;
}

void CTalkManager::ShowMessage() {
  if (_StartTextAtOnce()) {
    const int state = m_Message->GetWinTask().GetState();
    // While skipping, or with effects off, the text should not sit behind a window that is still
    // animating in.
    if (state == WinTask::kHidden || state == WinTask::kShowing) m_Message->windowRequest = Msgs::kWindowShowAtOnce;
  }
  m_Message->StartMessage();
  windowVisible = true;
}

// Gives the auto mode delay in input updates. At speed 50 a 40-byte text waits 50 * 40 / 16 + 25 =
// 150; speed 100 waits 0. The length is in bytes, so a multi-byte character counts more than once.
void CTalkManager::_ComputeAutoWait(const std::string& text) {
  const int speed = _Config(CONFIG_AUTO_SPEED);
  m_AutoWait = speed == 100 ? 0 : int((int64_t(100) - speed) * int64_t(text.size()) / 16 + 25);
}

// With read-only skipping, the command after the current one must have been read. The test comes
// before both the toggle and the held keys, so unread text stops either; m_Skip itself stays set
// and skipping resumes at read text.
bool CTalkManager::IsSkip() {
  if (inputLock) return false;
  if (_Config(CONFIG_SKIP_READ_ONLY) == 1) {
    const std::string& file = m_Control->GetFileName();
    if (file.empty()) return false;
    const ScriptCommand* current = m_Control->GetCurrent();
    const uint32_t next = current && current->nextId ? current->nextId : kEndOfScript;
    if (!m_Config->GetReadChecker().IsRead(file, next)) return false;
  }
  if (m_Data.m_Skip) return true;
  if (!m_Keys) return false;
  // With the right-click setting at 2, the cancel key held down skips as the skip key does.
  return m_Keys->IsDown(kKeySkip) || (_Config(CONFIG_RIGHT_CLICK) == 2 && m_Keys->IsDown(kKeyNo));
}

// A held wait outlasts its frame count and ends by skipping, an accepted press or a new wait. An
// unscaled wait ignores the effect speed and also survives the setting that turns timed waits off.
void CTalkManager::SetWait(bool unscaled, int frames, bool hold, bool decideEnds, bool cancelEnds) {
  // A negative wait (a negative time in the script) ends at once instead of never.
  m_Data.m_WaitFrames = std::max(0, unscaled ? frames : ScaleByEffectSpeed(frames));
  m_Data.m_WaitUnscaled = unscaled;
  m_Data.m_WaitHeld = hold;
  m_Data.m_WaitEndsOnFirstInput = decideEnds;
  m_Data.m_WaitEndsOnSecondInput = cancelEnds;
}

void CTalkManager::SetPlainWait(int frames) {
  SetWait(true, frames, false, false, false);
  // The first call passes true to keep the frames unscaled. Clearing the flag afterwards lets the
  // timed-waits setting drop this wait like an ordinary one.
  m_Data.m_WaitUnscaled = false;
}

// --- voices ---

void CTalkManager::_StopLineVoice() {
  m_Message->GetMsgTask().StopVoice();
  m_Message->voiceStarted = true;
}

void CTalkManager::StopVoice() {
  _StopLineVoice();
  m_Message->GetLogTask().GetVoice().Stop();
}

// Unlike StopVoice, leaves voiceStarted as it is, so a line voice still due goes on counting as
// pending.
void CTalkManager::StopMessageVoices() {
  m_Message->GetMsgTask().GetVoice().Stop();
  m_Message->GetLogTask().GetVoice().Stop();
}

// With the backlog open, its replayed voice is the one that counts. Otherwise a line voice counts
// from the moment the message is set, before the sound begins.
bool CTalkManager::IsVoicePlaying() {
  if (_IsBacklogOpen()) return m_Message->GetLogTask().GetVoice().IsPlay();
  CTalkMsgTask& line = m_Message->GetMsgTask();
  return line.GetVoice().IsPlay() || (line.HasAudibleVoice() && !m_Message->voiceStarted);
}

// Multiplies three percentages: a master of 80, a volume of 50 and a type volume of 50 give 40,
// then 20. A type outside the configuration table uses kNoTypeVolume.
int CTalkManager::_VoiceLevel(int type, int volume) const {
  const int index = CONFIG_VOICE_TYPE_VOLUME + type;
  const int typeVolume = type < 0 || index >= CConfigData::kConfigCount ? CConfigData::kNoTypeVolume : _Config(index);
  // Saturated between the factors: three int factors can pass the 64-bit range.
  const int64_t level = Base::Math::SaturatedInt(int64_t(_Config(CONFIG_VOICE_VOLUME)) * volume / 100);
  return Base::Math::SaturatedInt(level * typeVolume / 100);
}

// The old sound stops before its list is replaced. A count of zero or less leaves an empty list;
// otherwise names must hold at least count entries.
void CTalkManager::SetMultiVoice(int count, const std::string names[]) {
  m_MultiVoiceSound.Stop();
  m_MultiVoicePlaying = false;
  m_MultiVoiceIndex = 0;
  m_MultiVoice.assign(names, names + std::max(count, 0));
}

void CTalkManager::PlayMultiVoice(int volume, int pan) {
  m_MultiVoiceVolume = volume, m_MultiVoicePan = pan;
  m_MultiVoiceIndex = 0;
  m_MultiVoicePlaying = !m_MultiVoice.empty();
  if (m_MultiVoicePlaying) _PlayMultiVoiceEntry();
}

// Needs m_MultiVoiceIndex inside the list. The volume is worked out per entry, since each name can
// have its own voice type; a level of 20 is passed on as 200.
void CTalkManager::_PlayMultiVoiceEntry() {
  const std::string& name = m_MultiVoice[size_t(m_MultiVoiceIndex)];
  m_MultiVoiceSound.Open(name);
  m_MultiVoiceSound.SetVolumeLinear(
      Base::Math::SaturatedInt(int64_t(_VoiceLevel(m_Config->GetVoiceType(name), m_MultiVoiceVolume)) * 10));
  m_MultiVoiceSound.SetPanLinear(m_MultiVoicePan);
  m_MultiVoiceSound.Play(false, 0.0);
}

// Moves on once the current entry has stopped. With two entries the index goes from 0 to 1 and
// plays, then reaches 2 and ends the sequence.
void CTalkManager::_UpdateMultiVoice() {
  if (!m_MultiVoicePlaying || m_MultiVoiceSound.IsPlay()) return;
  if (++m_MultiVoiceIndex >= int(m_MultiVoice.size())) m_MultiVoicePlaying = false;
  else _PlayMultiVoiceEntry();
}

// The list itself is kept, so PlayMultiVoice can start it again from the first entry.
void CTalkManager::StopMultiVoice() {
  m_MultiVoicePlaying = false;
  m_MultiVoiceIndex = 0;
  m_MultiVoiceSound.Stop();
}

// --- the frame ---

void CTalkManager::Update() {
  m_Message->Update();
  _UpdateMultiVoice();
  const int speed = _Config(CONFIG_MESSAGE_SPEED);
  if (speed > 50 && speed < 100)
    for (int i = 0; i < (speed - 50) / 5; ++i) m_Message->GetMsgTask().Update();
  // An open backlog freezes pictures and choices, but a running movie still has to be stepped.
  if (_IsBacklogOpen()) {
    if (m_Cg->IsMoviePlaying()) m_Cg->UpdateMovieLayer();
  } else {
    m_Cg->Update();
    m_Selection->Update();
  }
  // Counts down before commands run, so a wait set this frame starts counting in the next: a wait
  // of 1 lets commands run again one frame later, a wait of 3 three frames later.
  _CountDownWait();
  if (IsVoicePlaying()) m_Sound->MuteSubVoice(m_Config->GetVoiceType(m_Message->GetData().m_Current.m_VoiceFile));
  else m_Sound->UnmuteSubVoice();
  const bool deviceLost = GetOwner() && GetOwner()->IsDeviceLost();
  if (!_IsBacklogOpen() && windowVisible && !_IsWaiting() && !m_Message->IsMessageVisible() && !deviceLost)
    _RunCommands();
  // The lock lasts one frame, so the scene has to set it again for each frame it wants input held.
  inputLock = false;
}

// Time spent in the backlog or with the window hidden does not use up the wait. Skipping also
// clears the hold, without which a held wait would block the script at zero frames.
void CTalkManager::_CountDownWait() {
  if (_IsBacklogOpen() || _IsHiddenByPlayer()) return;
  if (IsSkip() || (_Config(CONFIG_TIMED_WAITS) == 0 && !m_Data.m_WaitUnscaled)) {
    m_Data.m_WaitFrames = 0;
    m_Data.m_WaitUnscaled = false;
    m_Data.m_WaitHeld = false;
  }
  if (m_Data.m_WaitFrames > 0) --m_Data.m_WaitFrames;
}

// A cut-in wait takes precedence over the frame count. The call that finds it over clears the flag
// and reports no wait even if frames remain, so commands can run in that frame.
bool CTalkManager::_IsWaiting() {
  if (m_Data.m_CutInWait) {
    if (_IsCutInRunning()) return true;
    // Over: later waits count again.
    m_Data.m_CutInWait = false;
    return false;
  }
  return m_Data.m_WaitFrames != 0 || m_Data.m_WaitHeld;
}

// A missing layer, another kind of layer or one without an effect counts as finished, so a cut-in
// wait cannot hang on it.
bool CTalkManager::_IsCutInRunning() {
  auto* layer = dynamic_cast<CTalkCgImageZangeki*>(m_Cg->GetImage(CTalkCgImageManager::kZangekiLayerId));
  return layer && layer->GetEffect() && !layer->GetEffect()->IsEnd();
}

void CTalkManager::_RunCommands() {
  int currentId = 0;
  // Copied before Execute, because a command may load another script and the read marks belong to
  // the one that was running.
  const std::string file = m_Control->GetFileName();
  CScriptReadChecker& read = m_Config->GetReadChecker();
  if (!m_Control->Execute(currentId)) {
    m_Finished = true;
    if (!file.empty()) {
      read.SetRead(file, kEndOfScript);
      read.SetRead(file, uint32_t(m_Control->GetCurrentId()));
      read.SetRead(file, kEndOfScript);
    }
  }
  m_Data.m_CommandId = uint32_t(m_Control->GetCurrentId());
  if (!file.empty()) read.SetRead(file, m_Data.m_CommandId);
}

void CTalkManager::Draw() {
  m_Cg->Draw();
  CTalkMsgWinTask& win = m_Message->GetWinTask();
  if ((m_Config->GlobalData[GLOBAL_CONTENT_FLAGS] & 1) != 0 && _Config(CONFIG_GLASSES_FRAME) == 1)
    win.DrawGlassesFrame();
  win.DrawSquare();
  // Pictures, glasses frame and square stay on screen while the player hides the window; choices
  // and message go with it.
  if (!windowVisible) return;
  m_Selection->Draw();
  m_Message->Draw();
}

// Does not look at windowVisible, so choices and message are passed the capture even while hidden.
void CTalkManager::DrawCapture() {
  m_Cg->DrawCaptureSmall();
  m_Selection->DrawCapture();
  m_Message->DrawCapture();
}

void CTalkManager::Restore() {
  m_Cg->Restore();
  m_Selection->Restore();
  m_Message->Restore();
}

// --- input ---

bool CTalkManager::UpdateInput(bool decide, bool cancel, bool allowAdvance, int x, int y) {
  // Each consumer that takes the input blanks it, so one press has one effect further down; -1
  // stands for no pointer. The final result is true when nothing is left over.
  auto consume = [&] { decide = cancel = false, x = y = -1; };
  const bool open = _IsBacklogOpen();
  // Comes before the right-click hide below, so the press that stops skipping does not hide the
  // window as well.
  if (windowVisible && !open && m_Data.m_Skip && cancel) {
    m_Data.m_Skip = false;
    consume();
  }
  const bool hidden = _IsHiddenByPlayer();
  const bool choicesHear = !hidden && !open;
  if (m_Selection->UpdateInput(choicesHear && decide, choicesHear ? x : -1, choicesHear ? y : -1)) consume();
  if (m_Message->GetWinTask().UpdateInput(hidden ? -1 : x, hidden ? -1 : y, !hidden && decide)) consume();
  if (hidden) {
    if (decide || cancel) {
      windowVisible = true;
      consume();
    }
  } else if (!open && _Config(CONFIG_RIGHT_CLICK) == 0 && cancel) {
    // The press is not consumed. If the window did hide, the steps below ignore it; if there was
    // nothing to hide, it can still end a wait.
    SyncMsgWindowVisible();
  }
  if (_CheckWaitSkip(decide, cancel)) consume();
  if (_UpdateMessageInput(decide, cancel, allowAdvance)) consume();
  return x == -1 && y == -1 && !decide && !cancel;
}

bool CTalkManager::_CheckWaitSkip(bool decide, bool cancel) {
  if (_IsBacklogOpen() || _IsHiddenByPlayer()) return false;
  if (!((decide && m_Data.m_WaitEndsOnFirstInput) || (cancel && m_Data.m_WaitEndsOnSecondInput))) return false;
  SetWait(false, 0, false, false, false);
  return true;
}

// Gates opening and paging the backlog. A window asked to show at once already counts as there,
// though its state has not changed yet.
bool CTalkManager::_IsSteady(bool allowAdvance) {
  const int state = m_Message->GetWinTask().GetState();
  const int request = m_Message->windowRequest;
  const bool there = state == WinTask::kShown || request == Msgs::kWindowShowAtOnce;
  return there && !m_Message->IsWindowMoving() && allowAdvance && windowVisible && !inputLock;
}

// Entry 0 is the one opened from the story. The line's voice is stopped and marked as started, so
// auto mode does not wait for it after the backlog closes.
void CTalkManager::_OpenBacklog(int entry) {
  m_Message->GetLogTask().Show(entry);
  _StopLineVoice();
}

bool CTalkManager::_UpdateMessageInput(bool decide, bool cancel, bool allowAdvance) {
  CTalkMsgLogTask& log = m_Message->GetLogTask();
  const bool open = log.IsOpen();
  // The press that closes the backlog is used up, so it does not also advance the line.
  if (open && (decide || cancel)) {
    m_Message->CloseLog();
    return true;
  }
  const int wheel = m_Mouse ? m_Mouse->GetWheel() : 0;
  auto pushed = [this](int key) { return m_Keys && m_Keys->IsPush(key); };
  if (_IsSteady(allowAdvance)) {
    if (!open && (pushed(kKeyPageUp) || wheel < 0)) {
      _OpenBacklog(0);
      return true;
    }
    if (open && (pushed(kKeyPageDown) || wheel > 0)) {
      log.ShowNewer();
      log.GetVoice().Stop();
      return true;
    }
    if (open && (pushed(kKeyPageUp) || wheel < 0)) {
      m_Message->ShowOlderLog();
      return true;
    }
  }
  if (open || _IsHiddenByPlayer()) return false;
  // The lock stops the wheel, page-down and skipping but not decide, which the caller has to
  // withhold itself.
  bool advance = decide || (!inputLock && (wheel > 0 || pushed(kKeyPageDown))) || IsSkip();
  if (m_Message->IsWindowMoving()) advance = false;
  if (!m_Message->IsMessageVisible() || m_Message->IsMessageHiding()) return false;
  // The first advance completes a line still typing; it takes another to fade it out.
  if (m_Message->IsMessageTyping()) {
    if (!advance) return false;
    m_Message->CompleteMessage();
    return true;
  }
  // Reached once typing is done, so the delay starts from the complete text. It also runs down
  // with auto mode off, so switching auto on later may advance at once.
  if (m_AutoWait > 0 && !inputLock) --m_AutoWait;
  if (!advance && !_IsAutoAdvance()) return false;
  m_Message->FadeOutMessage();
  _StopLineVoice();
  return true;
}

bool CTalkManager::_IsVoiceAudible(int type) const {
  const int index = CONFIG_VOICE_TYPE_VOLUME + type;
  const int typeVolume = type < 0 || index >= CConfigData::kConfigCount ? CConfigData::kNoTypeVolume : _Config(index);
  return _Config(CONFIG_VOICE_VOLUME) != 0 && typeVolume != 0;
}

// Waits for both the delay and the voice. A voice muted by the master or its type volume does not
// hold the line.
bool CTalkManager::_IsAutoAdvance() {
  if (inputLock || !IsAutoMode() || m_AutoWait != 0) return false;
  if (!m_Message->IsMessageVisible() || m_Message->IsMessageTyping()) return false;
  CTalkMsgTask& line = m_Message->GetMsgTask();
  const bool voicePending = line.GetVoice().IsPlay() || (line.HasAudibleVoice() && !m_Message->voiceStarted);
  return !(voicePending && _IsVoiceAudible(m_Message->GetData().m_Current.m_VoiceType));
}

// --- window buttons ---

GameBase::IButton* CTalkManager::_ActionButton(int action) {
  // An action without a button in this window gives null, which the callers accept;
  // IsMsgWinButtonDisable then answers false.
  const int index = m_Message->GetActionButton(action);
  if (index < 0 || index >= CTalkMsgWinTask::kButtonCount) return nullptr;
  return &m_Message->GetWinTask().GetButton(index);
}

void CTalkManager::UpdateMsgWinButtons() {
  CTalkMsgLogTask& log = m_Message->GetLogTask();
  const bool open = log.IsOpen();
  SetButtonChecked(_ActionButton(kMsgActionSkip), m_Data.m_Skip);
  SetButtonChecked(_ActionButton(kMsgActionAuto), IsAutoMode());
  // Higher indices are older. Closed, the button needs any entry at all; open at entry 2, it needs
  // entry 3.
  SetButtonEnabled(_ActionButton(kMsgActionBackText), log.GetEntry(open ? log.GetShownIndex() + 1 : 0) != nullptr);
  SetButtonEnabled(_ActionButton(kMsgActionNextText), open);
  SetButtonEnabled(_ActionButton(kMsgActionVoice),
                   m_Message->GetMsgTask().HasAudibleVoice() || (open && log.HasVoice()));
}

bool CTalkManager::IsMsgWinButtonDisable(int action) {
  GameBase::IButton* button = _ActionButton(action);
  return button && button->IsDisable();
}

void CTalkManager::UncheckMsgWinButton(int action) {
  if (GameBase::IButton* button = _ActionButton(action)) button->Uncheck();
}

void CTalkManager::DisableMsgWinButton(int action) {
  if (GameBase::IButton* button = _ActionButton(action)) button->Disable();
}

// --- save records ---

void CTalkManager::GetSaveData(TalkManagerData& out) {
  // Each part writes its state into the live record first, and the copy is taken last. The backlog
  // entry is updated just while the log is open.
  m_Cg->GetSaveData(m_Data.m_Cg);
  m_Message->GetSaveData(m_Data.m_Message);
  m_Sound->GetSaveData(m_Data.m_Sound);
  m_Selection->GetSaveData(m_Data.m_Selection);
  CTalkMsgLogTask& log = m_Message->GetLogTask();
  m_Data.m_Values[TalkManagerData::kBacklogOpen] = log.IsOpen() ? 1 : 0;
  if (log.IsOpen()) m_Data.m_Values[TalkManagerData::kBacklogEntry] = log.GetShownIndex();
  out = m_Data;
}

// The script loads before the parts are restored, because PlayScriptFrom drops pending picture and
// sound loads and would discard theirs.
void CTalkManager::SetSaveData(const TalkManagerData& data) {
  Reset();
  if (!data.m_ScriptName.empty()) PlayScriptFrom(data.m_ScriptName, int(data.m_CommandId));
  m_Cg->SetSaveData(data.m_Cg);
  m_Message->SetSaveData(data.m_Message);
  m_Sound->SetSaveData(data.m_Sound);
  if (data.m_Selection.m_Active) {
    m_Selection->SetChoices(data.m_Selection.m_Count, data.m_Selection.m_Text);
    m_Selection->SetState(CTalkSelectionManager::kStateShown);
    if (!m_Selection->IsPlateCreated()) m_Selection->_CreateButtons();
    m_Selection->SetActive(true);
  }
  m_Data.m_Skip = data.m_Skip;
  SetAutoMode(data.m_Values[TalkManagerData::kAutoMode] != 0);
  // Applied after the message record is restored, so the player's present text speed replaces the
  // saved one.
  OnUpdateConfig(m_Config);
  // Comes last because it shows an entry of the restored log and silences the restored line.
  if (data.m_Values[TalkManagerData::kBacklogOpen] != 0) _OpenBacklog(data.m_Values[TalkManagerData::kBacklogEntry]);
}

}  // namespace VostGameSDK4th::GameLibrary
