// The first start: the player picks one of the six window sizes on an 800 x 600 screen, the
// window changes at once and a question asks whether the size is fine; yes goes on to the logos,
// no returns to the choice at 800 x 600. A box decides whether the screen shows at the next start.
#pragma once

#include "game/core/ChangeWindow.h"
#include "game/scene/ScenePicture.h"
#include "game/app/GameTask.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/ScreenSizeSelector.h"
#include "sdk/base/math/Counter.h"

#include <array>
#include <memory>

namespace Velmora {

class CStartUpScene : public IGameTask, public IChangeWindow {
 public:
  enum State { CHOOSING = 0, CONFIRMING = 1, LEAVING = 2, LEAVING_COUNT = 3, DONE = 4 };
  static constexpr int kSizeMessage = 6;  // the window-size question
  static constexpr int kFallbackSize = 5;  // 800 x 600
  static constexpr int kPictureCount = 9;

  CStartUpScene() = default;
  ~CStartUpScene() override;
  CStartUpScene(const CStartUpScene&) = delete;
  CStartUpScene& operator=(const CStartUpScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  void OnPreChangeWindow() override { _Release(); }
  void OnPostChangeWindow() override;

  int GetState() const { return m_State; }
  int GetSelected() const { return m_Selected; }
  VostGameSDK4th::GameBase::CButton& GetSizeButton(int index) { return m_SizeButton[index]; }
  VostGameSDK4th::GameBase::CButton3& GetOkButton() { return m_OkButton; }
  VostGameSDK4th::GameBase::CButton& GetCheckBox() { return m_CheckBox; }
  CConfirmationWindow* GetConfirmation() { return m_Confirm.get(); }
  CScreenSizeSelector& GetSelector() { return m_Selector; }
  // The stage behind the question (its two layers and the band) is drawn only once a size is
  // confirmed: made then (for a new size, when the window change makes the scene again), not with
  // the screen, whose first picture it would hold back (it is most of the screen's loading); kept
  // until the scene is made again. Public for tests.
  void MakeStage();
  // The pictures the scene holds now, of the kPictureCount it can.
  int GetHeldPictureCount();

 private:
  void _Create();
  void _CreateButtons();
  void _Release();
  void _OfferFittingSizes();
  void _RefreshButtons();
  // Closes the question after yes, no or cancel; false while it stays.
  bool _AnswerQuestion();
  int _LeavingDarkness();
  void _Choose();
  void _ApplySize(int index);
  bool _WindowChangePending();
  void _UpdateSelector(POINT cursor);
  // Where no window size fits the desktop, tells the player why the screen shows scaled down and
  // only the smallest sizes can be chosen: once, over the screen's first picture.
  void _TellSmallDesktop();
  std::array<CScenePicture*, kPictureCount> _Pictures();

  std::unique_ptr<CConfirmationWindow> m_Confirm;
  CScenePicture m_Background, m_Panel, m_SizePicture, m_OkFrame, m_OkLabel, m_CheckPicture;
  CScenePicture m_StageBackground[2], m_Band;
  VostGameSDK4th::GameBase::CButton m_SizeButton[kWindowSizeCount];
  VostGameSDK4th::GameBase::CButton3 m_OkButton;
  VostGameSDK4th::GameBase::CButton m_CheckBox;
  CButtonManager m_SizeButtons, m_OkButtons, m_CheckButtons;
  CScreenSizeSelector m_Selector;
  VostGameSDK4th::Base::Math::CLinearCounter m_Counter;
  int m_State = CHOOSING;
  int m_Selected = -1;
  bool m_Registered = false;
  bool m_StageMade = false;
  bool m_Drawn = false;
  bool m_SmallDesktopTold = false;
  int m_DesktopMeasure = 0;  // the application's, when the sizes offered were last set
};

}  // namespace Velmora
