// The settings screen: every player setting on one page, each change written into the live
// configuration and applied at once; defaults, cancel (back to the settings the screen opened
// with) and back. The page is released and built again around a window-type change.
#pragma once

#include "game/core/ChangeWindow.h"
#include "game/app/GameTask.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScreenSizeSelector.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/sound/SoundEx.h"

#include <memory>
#include <span>
#include <vector>

namespace Velmora {

enum ButtonBehaviour { BUTTON_PUSH, BUTTON_RADIO, BUTTON_TOGGLE };

// One plain button of a picture seen as columns x 5 state rows: its column, design position,
// caption index (-1 none) and behaviour.
struct PlainButtonLayout {
  int column;
  float x, y;
  int caption;
  ButtonBehaviour behaviour;
};

// A group of plain buttons sharing one picture.
class CPlainButtonSet {
 public:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  void Load(const char* picture);
  void Create(std::span<const PlainButtonLayout> layouts, int columns, float s);
  void Release();
  VostGameSDK4th::GameBase::CButton& operator[](size_t i) { return *m_Buttons[i]; }
  size_t size() const { return m_Buttons.size(); }

  CTextureMulti m_Picture;
  std::vector<std::unique_ptr<VostGameSDK4th::GameBase::CButton>> m_Buttons;
};

class CConfigScene : public IGameTask,
                     public VostGameSDK4th::GameLibrary::INotifyUpdateConfig,
                     public IChangeWindow {
 public:
  static constexpr int kSliders = 8;
  static constexpr int kTestSounds = 4;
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

  void _SyncButtons();
  void _LimitDisplayChoices();
  void _LimitFullScreenChoices();
  void _LimitWindowChoices();
  void _PlayTestSound(int n);

  // What tests read.
  VostGameSDK4th::Base::Sound::CSoundEx& TestSound(int n) { return m_TestSounds[n]; }
  // The design-space pixel x of slider n's knob.
  int KnobX(int n);

  VostGameSDK4th::GameLibrary::CConfigData m_Backup;
  std::unique_ptr<CConfirmationWindow> m_ConfirmationWindow;
  CMenuBar m_MenuBar;
  CButtonManager m_SystemButtons;
  CButtonManager m_DisplayButtons;
  CButtonManager m_PlayButtons;
  CButtonManager m_VoiceButtons;
  CButtonManager m_TestSoundButtons;
  CButtonManager m_StepButtons;
  CButtonManager2 m_OptionToggle;
  CButtonManager m_ExtraButtons;
  CButtonManager m_VariantButtons;
  CPlainButtonSet m_Display, m_Play, m_Voice, m_TestSound, m_Step, m_Option, m_Extra, m_Variant;
  VostGameSDK4th::GameBase::CButton3 m_System[3];
  bool m_Dragging = false;
  int m_DragSlider = 0;
  int m_PendingDisplay = -1;
  CScreenSizeSelector m_SizeSelector;
  CScrollStrip m_ScrollStrip;
  float m_Scale = 1.0f;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  using CFadeMotionTexture = VostGameSDK4th::GameBase::CFadeMotionTexture;

  bool _HasExtra();
  int& _Config(int index);
  void _Build(bool firstTime);
  void _LoadImages();
  void _CreateSystemButtons();
  void _CreateCaptions();
  void _FillButtonGroups();
  void _CheckTestSoundAvailability();
  void _ReleasePage();
  std::vector<CButtonManager*> _Groups();
  void _UpdateGroups(bool click, POINT cursor);
  // Each returns true when the update ends there.
  bool _SystemActions();
  void _DisplayActions();
  void _PlayActions();
  void _VoiceActions();
  void _StepActions();
  void _TestSoundActions();
  void _OptionAndExtraActions();
  void _VariantActions();
  void _Sliders(POINT cursor, bool anyButtonUnderCursor);
  void _SizePreview(POINT cursor);
  void _Apply(bool sync = true);
  void _SetKeys(bool swapped);
  void _RequestWindowIndex(int index);
  void _StopTestSounds();
  void _PopScene();
  void _SwitchBackgroundVariant(bool marked);
  void _DrawPicture(CTextureMulti& picture, float x, float y, float sx = 1, float sy = 1);
  void _DrawDigit(int digit, float x, float y);
  // The window sizes that do not fit on the desktop.
  void _DisableSizesOffDesktop();
  // Full screen, when the display has no full-screen mode of the window type's size.
  void _DisableFullScreenWithoutMode(int windowType);
  // Every other window size the display has no full-screen mode of.
  void _DisableOtherSizesWithoutMode(int windowType);
  void _UncheckWindowButtons();

  CTextureMulti m_Background, m_Overlay, m_Frame, m_Band;
  CTextureMulti m_Panels[4];
  CTextureMulti m_ExtraPanel, m_VariantPanel;
  CTextureMulti m_SystemFrame, m_SystemLabels, m_SystemCaptionPicture;
  CTextureMulti m_CaptionPictures[4];
  CTextureMulti m_ExtraCaptionPicture, m_VariantCaptionPicture;
  CTextureMulti m_Track, m_Fill, m_Knob, m_DigitPicture;
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
  CFadeMotionTexture m_SystemCaptions[3];
  CFadeMotionTexture m_Captions[kCaptions];
  CFadeMotionTexture m_ExtraCaption, m_VariantCaption;
  VostGameSDK4th::Base::Sound::CSoundEx m_TestSounds[kTestSounds];
  bool m_Registered = false;
  bool m_Listening = false;
};

}  // namespace Velmora
