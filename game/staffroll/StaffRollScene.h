// The credits of an ending, a sub-scene of the story scene: a fade in from white, the title logo
// over a line of flames, eleven credit sheets whose rows light up one after another along their
// own flame lines, eight pictures of the ending cross-fading on the right and the ending theme
// once, then a fade to white and back to the story route.
#pragma once

#include "game/staffroll/FireParticleLine.h"
#include "game/story/StorySceneHost.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/sound/SoundEx.h"

#include <memory>
#include <vector>

enum StaffRollState {
  STAFF_ROLL_FADING_IN = 0,
  STAFF_ROLL_RUNNING = 1,
  STAFF_ROLL_FADING_OUT = 2,
  STAFF_ROLL_FINISHED = 4,
};

class CGameStaffRollScene : public VostGameSDK4th::GameBase::ITask,
                            public VostGameSDK4th::Base::AppFrame::mediator<IStorySceneHost> {
 public:
  using CLinearCounter = VostGameSDK4th::Base::Math::CLinearCounter;
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  using CSoundEx = VostGameSDK4th::Base::Sound::CSoundEx;

  static constexpr int kPictureCount = 8;
  static constexpr int kLastPhase = 12;
  static constexpr int kMinimumFrames = 7500;
  // The second-playthrough flag in the global ints: the roll may be cut short.

  // `ending` 0-2 picks the picture sequence; `music` replaces the theme's sound object (tests).
  CGameStaffRollScene(int ending, IStorySceneHost* owner, std::unique_ptr<CSoundEx> music = nullptr);
  ~CGameStaffRollScene() override;
  CGameStaffRollScene(const CGameStaffRollScene&) = delete;
  CGameStaffRollScene& operator=(const CGameStaffRollScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override {}

  // Read-only views for the headless program and tests.
  int GetState() const { return m_State; }
  int GetPhase() const { return m_Phase; }
  int GetFrameCount() const { return m_FrameCount; }
  int GetScreenSizeIndex() const { return m_ScreenSizeIndex; }
  int GetCurrentPicture() const { return m_CurrentPicture; }
  bool IsCrossfading() const { return m_Crossfading; }
  int GetCrossfade() { return m_Crossfade.GetValue(); }
  int GetOverlay() { return m_Overlay.GetValue(); }
  int GetLogoStep() const { return m_LogoStep; }
  int GetLogoAlpha() { return m_LogoAlpha.GetValue(); }
  int GetLogoX() { return m_LogoX.GetValue(); }
  int GetLogoScale() { return m_LogoScale.GetValue(); }
  int GetBlackOverlay() { return m_BlackOverlay.GetValue(); }
  CFireParticleLine& GetLogoLine() { return m_LogoLine; }
  int GetRowCount() const { return int(m_Rows.size()); }
  int GetRowStep(int row) const { return m_Rows[row]->step; }
  int GetRowFade(int row) { return m_Rows[row]->fade.GetValue(); }
  CFireParticleLine& GetRowLine(int row) { return m_Rows[row]->line; }

  // The drawn alpha of a credit row's fade value 0-100: the single-precision constant widened
  // before the product, so 100 gives 254.
  static int RowAlpha(int fade) { return int(double(fade) * double(2.55f)); }

 private:
  struct CreditRow {
    float x, y;  // design units
    CLinearCounter fade;
    int startMode, stopMode;
    CFireParticleLine line;
    int step = 0;
    CLinearCounter timer;
  };

  void _EndTrigger();
  void _UpdateState();
  void _UpdateCreditImages();
  void _UpdatePhase();
  void _SetUpLogo();
  void _UpdateLogo();
  void _NextLogoStep() { ++m_LogoStep; }
  void _CreateRows();
  void _ReleaseRows();
  // True once the phase's rows have faded out.
  bool _UpdateRows();
  void _UpdateRow(int index);

  void _DrawPictures(float s);
  void _DrawFrames(float s);
  void _DrawPhase(float s);
  void _DrawLogo(float s);
  void _DrawRows(float s);
  void _DrawOverlay();

  int m_Ending;
  CTextureMulti m_Frame[2];
  std::unique_ptr<CTextureMulti[]> m_Pictures;
  int m_CurrentPicture = 0;
  bool m_Crossfading = false;
  CLinearCounter m_Crossfade;
  int m_NextSwitch = 0;
  int m_SwitchOrigin = 0;
  std::unique_ptr<CSoundEx> m_Music;
  int m_FrameCount = 0;
  int m_State = STAFF_ROLL_FADING_IN;
  CLinearCounter m_Overlay;
  int m_Phase = 0;
  bool m_PhaseSetUp = false;
  int m_ScreenSizeIndex = 0;

  CTextureMulti m_Logo;
  CLinearCounter m_BlackOverlay, m_LogoAlpha, m_LogoX, m_LogoScale;
  int m_LogoStep = 0;
  int m_LogoHomeX = 0;
  CFireParticleLine m_LogoLine;

  CTextureMulti m_Sheet;
  VostGameSDK4th::GameBase::CDivideTexture m_SheetCells;
  std::vector<std::unique_ptr<CreditRow>> m_Rows;
  // Shared by every phase: each overwrites only the fields it sets.
  FireParticleParams m_FlameParams{};
  FireLineDesc m_LineDesc{};
};
