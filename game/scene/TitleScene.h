// The title: its music, a short intro (background layers one after another, the logo sliding
// in), a pulsing prompt, then the main menu (new game, load, extras, settings, web page, exit)
// and the extras sub-menu (CG gallery, scene replay, music room).
#pragma once

#include "game/core/ChangeWindow.h"
#include "game/scene/ScenePicture.h"
#include "game/app/GameTask.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/motion/MotionTextureEx.h"
#include "sdk/gamebase/texture/DivideTexture.h"

#include <array>
#include <memory>

namespace Velmora {

class CTitleScene : public IGameTask, public IChangeWindow {
 public:
  static constexpr int kMainCount = 6, kExtraCount = 3, kLayerCount = 4, kPictureCount = 17;
  enum MainButton { NEW_GAME = 0, LOAD = 1, EXTRAS = 2, SETTINGS = 3, WEB_PAGE = 4, EXIT = 5 };
  enum State { PROMPT_WAIT = 6, PROMPT_BLINK = 7, MAIN_MENU = 10, EXTRAS_MENU = 22, LEAVING = 100 };
  static constexpr int kExitMessage = 0;
  static constexpr int kMusicVolumeScale = 500;

  CTitleScene() = default;
  ~CTitleScene() override;
  CTitleScene(const CTitleScene&) = delete;
  CTitleScene& operator=(const CTitleScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  void OnPreChangeWindow() override { _Release(); }
  // Made again at the new size; a player who had reached a menu comes back to it.
  void OnPostChangeWindow() override;

  int GetState() const { return m_State; }
  // The prompt's alpha in the pulsing states.
  int GetPromptAlpha() const;
  bool IsPromptShown();
  int GetPulseAngle() const { return m_PulseAngle; }
  VostGameSDK4th::GameBase::CButton& GetMainButton(int index) { return m_MainButton[index]; }
  VostGameSDK4th::GameBase::CButton& GetExtraButton(int index) { return m_ExtraButton[index]; }
  CConfirmationWindow* GetConfirmation() { return m_Confirm.get(); }
  // The pictures the scene holds now, of the kPictureCount it can.
  int GetHeldPictureCount();
  // Makes now what the scene makes as the intro and the first click on the prompt reach it: the
  // logo's pictures and the menus' pictures and buttons.
  void MakeLaterPictures();

 private:
  struct MenuRow {
    VostGameSDK4th::GameBase::CButton* button;
    VostGameSDK4th::Base::Math::CLinearCounter x;
  };

  void _Create();
  void _Release();
  void _LoadPictures();
  void _LoadLogo();
  void _MakeMenu();
  void _CreateButtons(float s);
  std::array<CScenePicture*, kPictureCount> _Pictures();
  void _StartMusic();
  void _UpdateInput(bool idle);
  // The answer to the exit question; true when the frame ends with it.
  bool _AnswerQuestion();
  void _Step();
  void _Intro();
  // The intro at its end and the main or extras menu about to slide in.
  void _SkipToMenu(bool extras);
  void _StartMenu(int count, VostGameSDK4th::GameBase::CButton* buttons);
  // True once every row and the menu alpha have ended.
  bool _SlideRows(int count);
  void _PlaceButton(VostGameSDK4th::GameBase::CButton& button, int row, int designX);
  void _MainMenu();
  void _OpenWebPage();
  void _ExtrasMenu();
  bool _CancelPushed();
  void _DrawPrompt(float s);
  void _DrawCaptions(float s);

  std::unique_ptr<CConfirmationWindow> m_Confirm;
  CScenePicture m_Background, m_Layer[kLayerCount], m_Prompt, m_Band, m_Frame, m_Mark, m_Logo, m_HintPlate;
  CScenePicture m_MainCaptions, m_ExtraCaptions, m_MainPicture, m_ExtraPicture, m_MainNotes, m_ExtraNotes;
  VostGameSDK4th::GameBase::CDivideTexture m_MainCaptionCells, m_ExtraCaptionCells;
  VostGameSDK4th::GameBase::CButton m_MainButton[kMainCount], m_ExtraButton[kExtraCount];
  VostGameSDK4th::GameBase::CMotionTextureEx m_Hover[kMainCount + kExtraCount], m_Note[kMainCount + kExtraCount];
  CButtonManager2 m_MainGroup, m_ExtraGroup;
  CScrollStrip m_Strip;
  VostGameSDK4th::Base::Math::CLinearCounter m_LayerAlpha[kLayerCount], m_Delay[3], m_Timer, m_LogoX, m_MenuAlpha;
  MenuRow m_Rows[kMainCount];
  int m_State = 0;
  int m_PulseAngle = -128;
  bool m_MenuMade = false;
  bool m_Registered = false;
};

}  // namespace Velmora
