// The message part of the talk player: the message line, the backlog view, the message window
// and the wait mark, laid out from the settings and the button declaration file, shown and
// hidden in a fixed order on the talk manager's requests, and kept in a save record.
#pragma once

#include <memory>
#include <string>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkMessageManagerData.h"
#include "sdk/gamelibrary/talk/TalkMsgButtonDecl.h"
#include "sdk/gamelibrary/talk/TalkMsgLogTask.h"
#include "sdk/gamelibrary/talk/TalkMsgTask.h"
#include "sdk/gamelibrary/talk/TalkMsgWaitMarkTask.h"
#include "sdk/gamelibrary/talk/TalkMsgWinTask.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkManager;

class CTalkMessageManager : public GameBase::ITask, public Base::AppFrame::mediator<CTalkManager> {
 public:
  static constexpr int kActionTableSize = 100;
  enum WindowRequest : int32_t { kWindowNone, kWindowShow, kWindowShowAtOnce, kWindowHide, kWindowHideAtOnce };
  enum TextRequest : int32_t { kTextNone, kTextStart, kTextShowWhole, kTextFade, kTextClear };

  // Reads the settings and the declaration file; the play view takes the keys of its own plate
  // and declaration file.
  CTalkMessageManager(CConfigData* config, bool playView);
  ~CTalkMessageManager() override;
  CTalkMessageManager(const CTalkMessageManager&) = delete;
  CTalkMessageManager& operator=(const CTalkMessageManager&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;

  void StartMessage();
  void CompleteMessage();
  void FadeOutMessage();
  void HideWindow();
  bool IsMessageVisible();
  bool IsMessageTyping();
  bool IsMessageHiding();
  bool IsWindowMoving();
  bool IsSecondVoiceTable() const;
  // The phase image's file name.
  std::string GetWindowFile() const { return m_Win->GetPhaseFileName(); }
  // The button bound to the action; -1 when none.
  int GetActionButton(int action) const;

  void CloseLog();
  void ShowOlderLog();

  void GetSaveData(TalkMessageManagerData& data) const { data = m_Data; }
  // Rebuilds the visible state from a record: window and whole text at once, no voice.
  void SetSaveData(const TalkMessageManagerData& data);
  // Hidden and empty.
  void Reset();
  // The battle talk scene's window image, window and text places; no wait mark while it lasts.
  void ChangeRpgLayout(const std::string& windowImage, bool force);
  void ChangeNormalLayout();
  // The battle layout's text colour, taken when the battle layout is next applied.
  void SetRpgTextColor(DWORD color) { m_RpgText.textColor = color; }

  CTalkMsgTask& GetMsgTask() { return *m_Msg; }
  CTalkMsgLogTask& GetLogTask() { return *m_Log; }
  CTalkMsgWinTask& GetWinTask() { return *m_Win; }
  CTalkMsgWaitMarkTask& GetWaitMark() { return *m_WaitMark; }
  // The live save record; the talk manager sets its current message and backlog.
  TalkMessageManagerData& GetData() { return m_Data; }
  bool IsRpgLayout() const { return m_RpgLayout; }
  bool IsPlayView() const { return m_PlayView; }
  const MsgTextLayout& GetNormalTextLayout() const { return m_NormalText; }
  const MsgTextLayout& GetRpgTextLayout() const { return m_RpgText; }

  int windowRequest = kWindowNone;
  int textRequest = kTextNone;
  bool voiceStarted = false;
  // The plate layer is drawn at the end of Draw; the battle talk scene draws it itself.
  bool plateDrawnByManager = true;

 private:
  GameBase::CStringTexture& _Text() { return m_Msg->GetTextTexture(); }
  bool _TextShownSteady() { return _Text().IsVisible() && !_Text().IsOut(); }
  void _RequestWindowShow();
  void _StartText(bool whole);
  void _ReadSettings();
  void _ReadDeclarations(const std::string& file, float scale, int squareOffset);

  bool m_PlayView;
  std::unique_ptr<CTalkMsgTask> m_Msg;
  std::unique_ptr<CTalkMsgLogTask> m_Log;
  std::unique_ptr<CTalkMsgWinTask> m_Win;
  std::unique_ptr<CTalkMsgWaitMarkTask> m_WaitMark;
  TalkMessageManagerData m_Data;
  int m_ActionTable[kActionTableSize];
  int m_NormalWinX = 0, m_NormalWinY = 0;
  int m_RpgWinX = 0, m_RpgWinY = 0;
  MsgTextLayout m_NormalText, m_RpgText;
  bool m_RpgLayout = false;
  CConfigData* m_pConfig;
};

}  // namespace VostGameSDK4th::GameLibrary
