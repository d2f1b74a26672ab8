// The scenario player: one task owning the running talk script and everything it drives (the
// picture layers, the message window and backlog, the sound channels, the choices and the save
// record). Each frame it takes the player's input, lets the parts animate and runs script
// commands until one of them waits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/ScriptCommandControl.h"
#include "sdk/gamelibrary/talk/TalkManagerData.h"
#include "sdk/gamelibrary/talk/TalkMessageManager.h"
#include "sdk/gamelibrary/talk/TalkSelectionManager.h"
#include "sdk/gamelibrary/talk/TalkSoundManager.h"
#include "sdk/gamelibrary/talk/TalkTranslator.h"
#include "sdk/sound/SoundEx.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
class CDirect3DDrawFrame;
}

namespace VostGameSDK4th::GameLibrary {

class CTalkManager : public GameBase::ITask,
                     public INotifyUpdateConfig,
                     public Base::AppFrame::mediator<Base::Graphics::Graphics3D::CDirect3DDrawFrame> {
 public:
  // The virtual buttons the talk player asks the key bindings for.
  enum Key : int { kKeyOk = 0, kKeyNo = 1, kKeyPageUp = 2, kKeyPageDown = 3, kKeySkip = 4 };
  static constexpr int kMultiVoiceLimit = 20;

  // Neither the configuration, the pool, the keys nor the mouse is owned.
  CTalkManager(CConfigData* config, GameBase::CTexturePool* texturePool, Base::Input::CVirtualKey* keys,
               Base::Input::IMouse* mouse, bool playView);
  ~CTalkManager() override;
  CTalkManager(const CTalkManager&) = delete;
  CTalkManager& operator=(const CTalkManager&) = delete;

  // The window's draw frame, for this manager and its command control.
  void SetDrawFrame(Base::Graphics::Graphics3D::CDirect3DDrawFrame* frame);

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void DrawCapture() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  // The message speed on the message line's text.
  void OnUpdateConfig(CConfigData* config) override;

  bool PlayScript(const std::string& file);
  bool PlayScriptFrom(const std::string& file, int commandId);
  void Reset();
  void _StopScript();
  std::string GetScriptFileName() const { return m_Control->GetFileName(); }

  void DeleteCgAll();
  void SetCgPosition(int id, int x, int y) { m_Cg->SetPosition(id, x, y); }
  void StartTrans(int kind, int frames);
  void StartFlash(int total, int fadeOut, int hold, int fadeIn);
  // The pointer the story scenes pass (the mouse, or (-9999, -9999) while input is off): the
  // layers' glasses follow it, and the window places its glasses frames by it.
  void SetScreenOffset(int x, int y);

  void ShowMsgWindow();
  void ShowMsgWindowImmediately();
  void HideMsgWindow();
  void HideMsgWindowImmediately();
  void SyncMsgWindowVisible();
  std::string GetMsgWindowFile() const { return m_Message->GetWindowFile(); }
  bool SetMessage(const MSG_INFO& info);
  void ShowMessage();
  bool IsSkip();
  void SetWait(bool unscaled, int frames, bool hold, bool decideEnds, bool cancelEnds);
  // A plain timed wait of that many frames, as the flash sets it.
  void SetPlainWait(int frames);
  void SetCutInWait() { m_Data.m_CutInWait = true; }

  void StopVoice();
  void StopMessageVoices();
  bool IsVoicePlaying();
  void SetMultiVoice(int count, const std::string names[]);
  void PlayMultiVoice(int volume, int pan);
  void StopMultiVoice();

  bool UpdateInput(bool decide, bool cancel, bool allowAdvance, int x, int y);
  void UpdateMsgWinButtons();
  bool IsMsgWinButtonDisable(int action);
  void UncheckMsgWinButton(int action);
  void DisableMsgWinButton(int action);
  // The message window's button bound to the action; null when the window has none.
  GameBase::IButton* GetMsgWinButton(int action) { return _ActionButton(action); }

  void GetSaveData(TalkManagerData& out);
  void SetSaveData(const TalkManagerData& data);

  // Frames scaled by the effect speed (CONFIG_EFFECT_SPEED, percent).
  int ScaleByEffectSpeed(int frames) const;
  // Script milliseconds as frames at the configuration's frame rate.
  int FramesFromMs(int ms) const;

  bool IsSkipMode() const { return m_Data.m_Skip; }
  void SetSkipMode(bool on) { m_Data.m_Skip = on; }
  bool IsAutoMode() const { return m_Data.m_Values[TalkManagerData::kAutoMode] != 0; }
  void SetAutoMode(bool on) { m_Data.m_Values[TalkManagerData::kAutoMode] = on ? 1 : 0; }
  bool IsPlayView() const { return m_PlayView; }
  bool IsFinished() const { return m_Finished; }
  bool IsMultiVoicePlaying() const { return m_MultiVoicePlaying; }
  const std::vector<std::string>& GetMultiVoiceList() const { return m_MultiVoice; }
  int GetMultiVoiceIndex() const { return m_MultiVoiceIndex; }
  int GetAutoWait() const { return m_AutoWait; }
  // The live record: the wait state and the script position.
  const TalkManagerData& GetData() const { return m_Data; }

  CConfigData* GetConfig() { return m_Config; }
  CScriptCommandControl& GetCommandControl() { return *m_Control; }
  CTalkCgImageManager& GetCgManager() { return *m_Cg; }
  CTalkMessageManager& GetMessageManager() { return *m_Message; }
  CTalkSoundManager& GetSoundManager() { return *m_Sound; }
  CTalkSelectionManager& GetSelectionManager() { return *m_Selection; }
  Base::Input::CVirtualKey* GetKeys() { return m_Keys; }

  // Set by the owning scene for this frame when input must not advance the story.
  bool inputLock = false;
  // False while the player has hidden the message window.
  bool windowVisible = true;

 private:
  int _Config(int index) const { return m_Config->ConfigData[size_t(index)]; }
  bool _IsBacklogOpen() { return m_Message->GetLogTask().IsOpen(); }
  bool _IsHiddenByPlayer() { return !windowVisible; }
  void _CreateBaseLayer();
  void _CutToCurrent();
  void _DropPendingLoads();
  void _UpdateMultiVoice();
  void _PlayMultiVoiceEntry();
  void _CountDownWait();
  bool _IsWaiting();
  bool _IsCutInRunning();
  void _RunCommands();
  bool _CheckWaitSkip(bool decide, bool cancel);
  bool _UpdateMessageInput(bool decide, bool cancel, bool allowAdvance);
  bool _IsSteady(bool allowAdvance);
  bool _IsAutoAdvance();
  void _ComputeAutoWait(const std::string& text);
  void _StopLineVoice();
  void _OpenBacklog(int entry);
  // The level 0..100 of a voice of that type at the given volume.
  int _VoiceLevel(int type, int volume) const;
  bool _IsVoiceAudible(int type) const;
  GameBase::IButton* _ActionButton(int action);
  bool _StartTextAtOnce() { return IsSkip() || _Config(CONFIG_EFFECTS) == 0; }

  std::vector<std::string> m_MultiVoice;
  int m_MultiVoiceIndex = 0;
  bool m_MultiVoicePlaying = false;
  Base::Sound::CSoundEx m_MultiVoiceSound;
  int m_MultiVoiceVolume = 0, m_MultiVoicePan = 0;
  bool m_PlayView;
  int m_AutoWait = 0;
  CConfigData* m_Config;
  // The design's member beside the other constructor arguments; only the CG layer manager, made with
  // it, uses the pool.
  [[maybe_unused]] GameBase::CTexturePool* m_TexturePool;
  Base::Input::CVirtualKey* m_Keys;
  Base::Input::IMouse* m_Mouse;
  CTalkTranslatorFactory m_Factory;
  std::unique_ptr<CScriptCommandControl> m_Control;
  std::unique_ptr<CTalkCgImageManager> m_Cg;
  std::unique_ptr<CTalkMessageManager> m_Message;
  std::unique_ptr<CTalkSoundManager> m_Sound;
  std::unique_ptr<CTalkSelectionManager> m_Selection;
  bool m_Finished = false;
  TalkManagerData m_Data;
};

}  // namespace VostGameSDK4th::GameLibrary
