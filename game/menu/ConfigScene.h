// The settings screen: every player setting on one screen, each change written into the live
// configuration and applied at once; defaults, cancel (back to the settings the screen opened
// with) and back. Its pages each hold one kind of setting; the screen holds the header buttons,
// the captions, the background and the order of every frame's steps. The screen is released and
// built again around a window-type change.
#pragma once

#include "game/core/ChangeWindow.h"
#include "game/app/GameTask.h"
#include "game/menu/ConfigDisplayPage.h"
#include "game/menu/ConfigOptionPage.h"
#include "game/menu/ConfigPlayPage.h"
#include "game/menu/ConfigSliderPage.h"
#include "game/menu/ConfigTestSoundPage.h"
#include "game/menu/ConfigVoicePage.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScenePictureFiles.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <array>
#include <memory>
#include <vector>

namespace Velmora {

class CConfigScene : public IGameTask,
                     public VostGameSDK4th::GameLibrary::INotifyUpdateConfig,
                     public IChangeWindow,
                     public IConfigPageHost {
 public:
  static constexpr int kCaptions = 21;

  CConfigScene() = default;
  // The pictures it always loads: the menus' background and frame, its own frame, panels,
  // buttons, captions and slider.
  static ScenePictureFiles ScenePictures();
  ~CConfigScene() override;
  CConfigScene(const CConfigScene&) = delete;
  CConfigScene& operator=(const CConfigScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  void OnUpdateConfig(VostGameSDK4th::GameLibrary::CConfigData* config) override;
  void OnPreChangeWindow() override;
  void OnPostChangeWindow() override {}
  void OnReloadWindow() override;

  // Every page's buttons from the configuration.
  void _SyncButtons();

  CApp& App() override { return *GetOwner(); }
  float Scale() override { return m_Scale; }
  VostGameSDK4th::GameBase::CFadeMotionTexture& Caption(int index) override { return m_Captions[index]; }
  void Apply(bool syncButtons) override;
  void StopTestSounds() override { m_TestSoundPage.StopTestSounds(); }

  VostGameSDK4th::GameLibrary::CConfigData m_Backup;
  std::unique_ptr<CConfirmationWindow> m_ConfirmationWindow;
  CMenuBar m_MenuBar;
  CButtonManager m_SystemButtons;
  VostGameSDK4th::GameBase::CButton3 m_System[3];
  CConfigDisplayPage m_DisplayPage{*this};
  CConfigPlayPage m_PlayPage{*this};
  CConfigVoicePage m_VoicePage{*this};
  CConfigTestSoundPage m_TestSoundPage{*this};
  CConfigSliderPage m_SliderPage{*this};
  CConfigOptionPage m_OptionPage{*this};
  int m_PendingDisplay = -1;
  CScrollStrip m_ScrollStrip;
  float m_Scale = 1.0f;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  using CFadeMotionTexture = VostGameSDK4th::GameBase::CFadeMotionTexture;

  // The pages in the order their groups are fed the cursor, drawn and acted on.
  std::array<IConfigPage*, 6> _Pages();
  void _Build(bool firstTime);
  void _LoadImages();
  void _CreateSystemButtons();
  void _CreateCaptions();
  void _FillButtonGroups();
  void _ReleasePage();
  std::vector<CButtonManager*> _Groups();
  void _UpdateGroups(bool click, POINT cursor);
  // True when the update ends there.
  bool _SystemActions();
  void _Defaults();
  void _Cancel();
  void _PopScene();
  // Defaults' window: the first-start type in windowed mode.
  void _RequestWindowIndex(int index);

  CTextureMulti m_Background, m_Overlay, m_Frame, m_Band;
  CTextureMulti m_Panels[4];
  CTextureMulti m_ExtraPanel, m_VariantPanel;
  CTextureMulti m_SystemFrame, m_SystemLabels, m_SystemCaptionPicture;
  CTextureMulti m_CaptionPictures[4];
  CFadeMotionTexture m_SystemCaptions[3];
  CFadeMotionTexture m_Captions[kCaptions];
  bool m_Registered = false;
  bool m_Listening = false;
};

}  // namespace Velmora
