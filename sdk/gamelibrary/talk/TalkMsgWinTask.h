// The message window of the talk player: the window image with its show and hide motion, the
// button plate that comes up when the cursor nears it, 60 buttons in three layers with their
// plate items and hover images, the indicator, the phase and square images and the three
// glasses frames. The pictures are made when the window is first drawn, shown or hit, not when it
// is set up: the talk managers are made at start and their window shows only in the story.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/motion/MotionTextureBase.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkMessageManager;

// The window's interface: the task slots and the cursor of each frame.
class ITalkMsgWinTaskBase : public GameBase::ITask {
 public:
  // True when the cursor is on the window's interface.
  virtual bool UpdateInput(int x, int y, bool decide) = 0;
};

// The three button layers of the declaration file.
enum MsgButtonLayer : int32_t { kMsgLayerUnder = 0, kMsgLayerInner = 1, kMsgLayerUnder2 = 2 };

// One button record of the declaration file, positions already scaled to the screen. Values
// not read are 0 and texts empty.
struct MSG_BUTTON_DECL {
  std::string markFile;
  int32_t markCols = 0, markRows = 0;
  int32_t markCol = 0, markRow = 0;
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  std::string buttonFile;
  int32_t buttonCols = 0, buttonRows = 0;
  std::string itemFile;
  int32_t itemX = 0, itemY = 0;
  int32_t itemCells[4] = {};
  int32_t itemMotion = 0;
  std::string hoverFile;
  int32_t hoverX = 0, hoverY = 0;
  int32_t hoverCells[4] = {};
  int32_t hoverMotion = 0;
};

class CTalkMsgWinTask : public ITalkMsgWinTaskBase, public Base::AppFrame::mediator<CTalkMessageManager> {
 public:
  using ITexture = GameBase::CDivideTexture::ITexture;
  static constexpr int kButtonCount = 60;
  static constexpr int kLayerSize = 20;  // buttons of one layer: 0-19, 20-39, 40-59
  enum State : int32_t { kHidden = 0, kShowing = 1, kShown = 2, kHiding = 3 };

  CTalkMsgWinTask(CTalkMessageManager* owner, CConfigData* config);
  ~CTalkMsgWinTask() override;
  CTalkMsgWinTask(const CTalkMsgWinTask&) = delete;
  CTalkMsgWinTask& operator=(const CTalkMsgWinTask&) = delete;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void DrawCapture() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override {}
  bool UpdateInput(int x, int y, bool decide) override;

  // Set-up by the message manager.
  void SetWindowImage(const std::string& file, int x, int y);
  // Reloads the window image and moves it.
  void SetPosition(int x, int y);
  // Another picture in the window's place (the battle layout); SetPosition brings back the own.
  void LoadOtherWindowImage(const std::string& file, int x, int y);
  void SetPlate(const std::string& file, int x, int y, int bottomX, int bottomY);
  void SetSquare(const std::string& file, int x, int y);
  void SetGlassesFrames(const std::string& name0, const std::string& name1, const std::string& name2);
  void SetPhaseImage(const std::string& file, int x, int y);
  std::string GetPhaseFileName() const { return m_PhaseFile; }
  const std::string& GetWindowFileName() const { return m_WindowFile; }
  // Builds button `index` of `layer` from one declaration record, with its kind (0 to 2: check
  // and stay, check and release, toggle).
  void Create(int index, MsgButtonLayer layer, const MSG_BUTTON_DECL& record);
  // Whether the pictures were made (the first draw, show, input or button look-up makes them).
  bool ArePicturesMade() const { return m_PicturesMade; }

  // Window and plate motions.
  void StartShow();
  void StartHide();
  void SetShown();
  void SetHidden();
  void ResetPlate();
  void StartPlateShow();
  void StartPlateHide();

  GameBase::CButton3& GetButton(int index) {
    _MakePictures();
    return m_Buttons[index];
  }
  void DrawSquare();
  void DrawGlassesFrame();
  // The plate layer: plate, plate buttons, indicator and hover images.
  void DrawWindow();
  void UpdateGlassesFrames();
  void SetScreenOffset(int x, int y) { m_ScreenOffsetX = x, m_ScreenOffsetY = y; }
  // The plate layer the window shows: 0 the normal buttons, 1 the system page.
  void SetPlateSet(int set) { m_PlateSet = set == 1 ? 1 : 0; }
  int GetPlateSet() const { return m_PlateSet; }

  int GetState() const { return m_State; }
  int GetPlateState() const { return m_PlateState; }
  int GetAlpha() const { return m_Alpha; }
  int GetOffsetX() const { return m_OffsetX; }
  int GetOffsetY() const { return m_OffsetY; }
  int GetPlateAlpha() const { return m_PlateAlpha; }
  int GetPlateOffsetX() const { return m_PlateOffsetX; }
  int GetPlateOffsetY() const { return m_PlateOffsetY; }
  int GetEnteredInner() const { return m_EnteredInner; }
  bool IsAnyUnderHovered() const { return m_AnyUnderHovered; }
  GameBase::CMotionTextureBase* GetPlateItem(int index) {
    _MakePictures();
    return m_Items[index].motion;
  }
  GameBase::CMotionTextureBase* GetHover(int index) {
    _MakePictures();
    return m_Hovers[index].motion;
  }
  void GetGlassesFramePosition(int frame, int* x, int* y) const;
  static float GetFrameAngle(int frame) { return frame == 1 ? s_Angle1 : s_Angle2; }
  ITexture* GetWindowImage() {
    _MakePictures();
    return &m_Window.texture;
  }
  POINT GetWindowPosition() const { return POINT{m_Window.x, m_Window.y}; }
  POINT GetPlatePosition() const { return POINT{m_Plate.x, m_Plate.y}; }
  POINT GetPlateBottomPosition() const { return POINT{m_PlateBottomX, m_PlateBottomY}; }
  POINT GetSquarePosition() const { return POINT{m_Square.x, m_Square.y}; }

  int showType = 0;       // 0 at once, 1 fade, 2 slide up and fade; others act as 0
  int plateShowType = 0;  // 0 at once, 1 fade, 2 slide up and fade, 3 from the bottom position
  bool plateEnabled = false;
  bool innerButtonsHidden = false;

 private:
  // A plate item or a hover image of one button.
  struct Animated {
    std::string file;
    ITexture* texture = nullptr;
    GameBase::CMotionTextureBase* motion = nullptr;
  };
  struct Image {
    Base::Graphics::Graphics3D::CTextureMulti texture;
    int x = 0, y = 0;
  };

  // Runs `load` now when the pictures are made, else with them, in the order of the calls.
  void _WithPictures(std::function<void()> load);
  void _MakePictures();
  void _CreateButton(int index, MsgButtonLayer layer, const MSG_BUTTON_DECL& record);
  float _Scale() const;
  D3DMATRIX _Placed(float scale, int x, int y) const;
  int _ShowType() const { return showType >= 0 && showType <= 2 ? showType : 0; }
  int _PlateShowType() const { return plateShowType >= 0 && plateShowType <= 3 ? plateShowType : 0; }
  int _PlateSlideHeight();
  void _StepWindow();
  void _StepPlate();
  void _PlateShown();
  void _PlateAreaStep(int x, int y);
  bool _InPlateRect(int x, int y);
  bool _IsButtonActive(int index, bool earlierUnder, bool inPlateRect);
  void _MotionsForButton(int index);
  bool _CursorOnInterface(int x, int y, bool inPlateRect);
  void _ReleaseAnimated(Animated& animated);
  void _MakeAnimated(Animated& animated, GameBase::CMotionTextureBase* motion, int x, int y,
                     const int32_t cells[4]);
  void _DrawImage(Image& image, float scale, int x, int y, DWORD color);
  static bool _IsMoving(int state) { return state == kShowing || state == kHiding; }
  // Draws button `index`, faded by `color` while `motionState` (of what lies under it) moves.
  void _DrawButton(int index, DWORD color, const D3DMATRIX& placed, int motionState);
  template <class Visit>
  void _ForEachMotion(Visit visit);

  CConfigData* m_pConfig;
  std::string m_WindowFile, m_PhaseFile, m_SquareFile;
  Image m_Window, m_Phase, m_Plate, m_Square;
  int m_PlateBottomX = 0, m_PlateBottomY = 0;
  std::vector<std::function<void()>> m_PendingLoads;
  bool m_PicturesMade = false;
  // One picture per layer, loaded again only for another file: every button of the layer shows
  // the last record's.
  Base::Graphics::Graphics3D::CTextureMulti m_LayerImage[2];
  std::string m_LayerFile[2];
  bool m_IndicatorLoaded = false;
  Base::Graphics::Graphics3D::CTextureMulti m_IndicatorImage;
  GameBase::CDivideTexture m_Indicator;
  Base::Graphics::Graphics3D::CTextureMulti m_Glasses[3];
  GameBase::CTexturePool m_Pool;
  GameBase::CButton3 m_Buttons[kButtonCount];
  ITexture* m_Marks[kButtonCount] = {};
  Animated m_Items[kButtonCount];
  Animated m_Hovers[kButtonCount];

  int m_State = kHidden;
  int m_OffsetX = 0, m_OffsetY = 0, m_Alpha = 0;
  int m_PlateState = kHidden;
  int m_PlateOffsetX = 0, m_PlateOffsetY = 0, m_PlateAlpha = 0;
  Base::Math::CLinearCounter m_AlphaCounter;
  Base::Math::CQuadraticCounter m_OffsetCounter;
  Base::Math::CLinearCounter m_PlateAlphaCounter;
  Base::Math::CQuadraticCounter m_PlateXCounter, m_PlateYCounter;
  int m_PlateSet = 0;
  bool m_AnyUnderHovered = false;
  int m_EnteredInner = -1;
  int m_ScreenOffsetX = 0, m_ScreenOffsetY = 0;
  int m_FrameX[3] = {}, m_FrameY[3] = {};
  D3DMATRIX m_FrameMatrix[3] = {};
  bool m_FramesComputed = false;
  // Shared by every window, so the frames keep turning across scenes.
  static float s_Angle1, s_Angle2;
};

}  // namespace VostGameSDK4th::GameLibrary
