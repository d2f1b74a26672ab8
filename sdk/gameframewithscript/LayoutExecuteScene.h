// What the frame's six layout-file scenes (settings, CG gallery, CG viewer, replay gallery, music
// room, save and load) share beyond their records: the message box that asks before the title
// and the quit, the quit fade, input blocking, the page-button loop (one button a frame takes the
// cursor, hover sounds and captions), the navigation actions of places 0-8 and the return key.
//
// A scene derives from it and calls, in its own order:
//   Initialize: _BeginLayout(), then _ReadLayout(file, records, keys, own records)
//   Update:     _UpdateMessageBox(), _UpdateQuitFade(), GetLayout().Update(), _UpdateReturnKey(),
//               _UpdatePageButtons(rule) (and LeaveCaptions() when nothing asked for a caption),
//               _AnswerQuestion(), its category/page actions, _NavigationActions(...)
//   Draw:       GetLayout().DrawObjects() first, its own order, _DrawCaptions(), _DrawMessageBoxAndFade()
//   Finalize:   _EndLayout()
// Restore, Suspend and Resume forward to the message box and every task of the records.
#pragma once

#include "sdk/gameframewithscript/FrameInput.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/gameframewithscript/QuitFade.h"
#include "sdk/gameframewithscript/SceneLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

class CLayoutExecuteScene : public IExecuteScene, public GameLibrary::INotifyUpdateConfig {
 public:
  // Navigation places shared by every layout file.
  enum PLACE : int {
    PLACE_SAVE = 0, PLACE_LOAD = 1, PLACE_CGVIEW = 2, PLACE_PLAYVIEW = 3, PLACE_SOUNDVIEW = 4,
    PLACE_CONFIG = 5, PLACE_TITLE = 6, PLACE_EXIT = 7, PLACE_RETURN = 8,
    PLACE_CATEGORY = 10,  // 10-19: categories 0-9
    PLACE_PAGE = 20,      // 20-29: pages 0-9
  };
  enum QUESTION : int { QUESTION_EXIT = 0, QUESTION_TITLE = 1 };
  // When a button's caption comes in: on entering it (the list scenes), or every frame the button
  // holds the cursor and asks for it (the settings scene, whose sliders ask the same way).
  enum CAPTION_RULE : int { CAPTION_ON_ENTER, CAPTION_WHILE_ASKING };
  static constexpr int kNoCursor = -1;
  static constexpr int kMenuTransition = 1, kMenuTransitionFrames = 20;
  // Configuration ints: captions drawn, questions asked.

  // Each scene kind names its file; the records and places come with _ReadLayout.
  CLayoutExecuteScene() = default;
  ~CLayoutExecuteScene() override;

  void OnUpdateConfig(GameLibrary::CConfigData*) override {}
  void Restore() override;
  void Suspend() override;
  void Resume() override;

  // Null before Initialize and after Finalize.
  CSceneLayout* GetLayout() { return m_pLayout.get(); }
  CGameScript_MessageBoxTask* GetMessageBox() { return m_pMessageBox.get(); }
  bool IsQuitting() const { return m_QuitFade.IsRunning(); }
  CQuitFade& GetQuitFade() { return m_QuitFade; }

 protected:
  // Registers with the frame's configuration, makes the message box (client size) and an empty
  // layout with `captionPlaces` caption places on the frame's texture pool.
  void _BeginLayout(int captionPlaces = CSceneLayout::kCaptionPlaces);
  // The file's records (see CSceneLayout::Read); false when it cannot be read (the scene runs
  // empty, the return key still works).
  bool _ReadLayout(const std::string& path, unsigned records, const std::vector<SCENE_BUTTON_KEY>& buttonKeys,
                   const CSceneLayout::RecordHandler& own = nullptr);
  // Deletes the box and every task of the records, hands the captions back, unregisters.
  void _EndLayout();

  // --- input ---
  POINT _Cursor();
  bool _IsOkPushed();
  bool _IsOkHeld();
  bool _IsNoPushed();
  // The scene control is in a transition or has one queued.
  bool _IsControlBusy() { return GetOwner()->GetSceneControl().IsBusy(); }
  // No button input: a transition, the quit fade, the scene's own work (below), or the message
  // box opening, open or closing.
  bool _IsInputBlocked();
  // Work of the scene that keeps its input away as a transition does (the save and load scene's
  // pending save or load); none by default.
  virtual bool _IsSceneBusy() { return false; }
  // Gives the button the cursor and click, or none while blocked; true when it was given the
  // real cursor and the cursor lies in its hit rectangle.
  bool _FeedButton(GameBase::IButton& button, bool blocked);

  // --- update steps ---
  // Cursor and click to the box (none in a transition or the quit fade), then its update.
  void _UpdateMessageBox();
  void _UpdateQuitFade() { m_QuitFade.Step(*GetOwner()); }
  // GK_NO: an open box closes (places 6 and 7 unchecked); without a box the scene returns.
  // Blocked by a transition, the quit fade and a moving box.
  void _UpdateReturnKey();
  // Places 0-99 in order: the cursor for one button a frame, the hover sound and caption, the
  // check sound. True when a button holding the cursor asked for its caption; the caller sends
  // the captions out when neither it nor anything else of its own asked.
  bool _UpdatePageButtons(CAPTION_RULE rule);
  // Yes: the question's answer (quit fade or title); no: the box hides, places 6 and 7 unchecked.
  void _AnswerQuestion();
  // Places 0-7 (and 8, the return, when `withReturn`) that were checked this frame.
  void _NavigationActions(bool withReturn);
  // The button of a place; null when the file made none there.
  GameBase::IButton* _ButtonAt(int place);
  // True when the button of the place was checked (unchecked) this frame.
  bool _IsOnCheck(int place);
  bool _IsOnUncheck(int place);
  void _Check(int place);
  void _Uncheck(int place);

  // Whether the button of a place plays the hover and check sounds (every place by default).
  virtual bool _PlaysButtonSounds(int /*place*/) { return true; }

  // --- actions ---
  void _Ask(int question);
  // The ways out of the scene; each tells the scene it is being left.
  void _GoToTitle() {
    GetOwner()->ClearAndJumpTitle();
    _OnLeave();
  }
  void _StartQuitFade() {
    m_QuitFade.Start(*GetOwner());
    _OnLeave();
  }
  void _Return() {
    GetOwner()->_ReturnScene(kMenuTransition, kMenuTransitionFrames);
    _OnLeave();
  }
  void _Jump(int32_t kind) {
    GetOwner()->_JumpScene(kind, kMenuTransition, kMenuTransitionFrames);
    _OnLeave();
  }
  // After a way out was taken (a scene that holds sounds lets them go here).
  virtual void _OnLeave() {}

  // --- draw ---
  bool _CaptionsShown() { return GetOwner()->GetConfigData().ConfigData[GameLibrary::CONFIG_CAPTIONS] != 0; }
  // Every caption in place order while captions are switched on.
  void _DrawCaptions();
  void _DrawMessageBoxAndFade();

 private:
  void _HideQuestion();
  bool _AsksQuestions();

  std::unique_ptr<CSceneLayout> m_pLayout;
  std::unique_ptr<CGameScript_MessageBoxTask> m_pMessageBox;
  CQuitFade m_QuitFade;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
