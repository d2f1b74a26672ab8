// What the story's talk-driven sub-scenes (talk, battle talk, choice) share: the talk manager of
// their form, the yes/no question, the message window's common button work, and the story
// carried across a window change in two temporary save files.
#pragma once

#include <memory>

#include "game/scene/GameMainScene.h"
#include "game/widget/ConfirmationWindow.h"
#include "sdk/gamelibrary/talk/GameData.h"

namespace Velmora {

class CApp;

// Messages of the yes/no question the story scenes ask.
enum StoryQuestion : int { kQuestionExit = 0, kQuestionTitle = 1, kQuestionBackSelection = 5 };

// How a scene acts on the question's answer.
struct StoryQuestionRule {
  bool cancelFirst;        // a cancel key on the open question is taken before its answer
  int backSelectionFrames; // the fade of the jump back to the last choice
  bool titleLeavesStory;   // a yes to the title sets the story-leave flag
};

class CStorySubScene : public IGameMainTask {
 public:
  // `playView`: the scene-replay talk manager in place of the main one.
  explicit CStorySubScene(bool playView) : m_PlayView(playView) {}

  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  // The save thumbnail: the layers' small pictures, the choices and the message window.
  void DrawCapture() override;

  CConfirmationWindow* GetConfirmation() { return m_pConfirmation.get(); }
  bool IsEnded() const { return m_Ended; }

 protected:
  CApp& _App();
  VostGameSDK4th::GameLibrary::CTalkManager* _Talk();
  int& _Config(int index);
  bool _IsConfirmationClosed() { return m_pConfirmation->m_State == CONFIRMATION_CLOSED; }
  // Neither shown nor about to be.
  bool _IsWindowFullyHidden();
  void _UncheckQuestionButtons();
  // While open and nobody busy: a yes jumps out of the story, a no or a cancel closes.
  void _AnswerQuestion(const StoryQuestionRule& rule);
  bool _IsAnsweredYes() { return !_IsConfirmationClosed() && m_pConfirmation->m_Answer == 0; }
  // The question's cursor and motion; off screen while busy.
  void _UpdateQuestion(bool busy);
  // The player's keys and pointer to the talk manager and its layers while nothing else takes
  // them (`logByKeys`: page keys and the wheel may open the backlog); true when the talk manager
  // used them. A backlog over a hidden window brings the window back.
  bool _FeedTalkInput(bool busy, bool logByKeys);
  void _StopVoices();
  void _PushMenu(int kind);
  // The menu the player set the right button to open: settings, save or load.
  void _PushRightClickMenu();
  void _PlayHoverSounds();
  bool _IsOnCheck(int action);
  bool _IsOnUncheck(int action);
  // Save and Load push their menus; Skip and Auto toggle; HideWin hides; Config pushes the
  // settings; the backlog's older, newer and voice buttons.
  void _DataButtonActions();
  void _ModeButtonActions();
  void _HideWinButtonActions();
  void _ConfigButtonAction();
  void _LogButtonActions();
  // Title and Exit ask their question; a replay's Exit ends the replay. False when either
  // acted: the frame ends there.
  bool _TitleExitButtonActions();
  // The question opened from a window button.
  virtual void _Ask(int message);
  virtual void _EndReplay();
  // Once the script has ended, nobody is busy, no question is up and the story is not being
  // left: the route's counters and its next step, once per scene.
  void _EndOfScript(bool answeredYes);
  // The voices stopped when the route's step ended a replay.
  virtual void _StopVoicesOnLeave() { _StopVoices(); }
  // The live and scene-start data into "save00.sav" and "save00s.sav".
  void _WriteChangeWindowData();
  // The two files back into the application (only when both came back whole), the files gone,
  // and the saved sub-scene entered again.
  void _ReadBackChangeWindowData();

  bool m_PlayView;
  std::unique_ptr<CConfirmationWindow> m_pConfirmation;
  bool m_Ended = false;

 private:
  void _StopForLog();
  VostGameSDK4th::GameLibrary::CGameData m_ChangeWindowData[2];
};

}  // namespace Velmora
