// The frame's confirmation window: the screen darkened, a plate and up to ten buttons laid out
// per question in "cfg\MessageBox.ini", sliding down into place while it fades in and on down
// while it fades out. The scenes open a question, feed the cursor and read buttons 0 and 1.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gameframewithscript/LayoutRecordReader.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CGameScript_MessageBoxTask : public CGameScript_TaskBase {
 public:
  static constexpr int kKinds = 20;
  static constexpr int kButtons = 10;
  // The buttons a question is answered with.
  static constexpr int kYesButton = 0, kNoButton = 1;
  enum STATE : int { STATE_CLOSED = 0, STATE_OPENING = 1, STATE_OPEN = 2, STATE_CLOSING = 3 };

  // Reads the layouts; without the file every Open fails and there is no dim layer.
  CGameScript_MessageBoxTask(CTexturePool* pool, int screenWidth, int screenHeight);
  ~CGameScript_MessageBoxTask() override;
  CGameScript_MessageBoxTask(const CGameScript_MessageBoxTask&) = delete;
  CGameScript_MessageBoxTask& operator=(const CGameScript_MessageBoxTask&) = delete;

  void Update() override;
  void Draw() override;
  void DrawCapture() override { Draw(); }
  void Restore() override;

  // Builds the question's plate and buttons, closed; false (nothing built) when its plate image
  // does not load or the kind is outside 0..19.
  bool Open(int kind);
  void Show();
  void Hide();
  bool IsOpen() const { return m_State == STATE_OPENING || m_State == STATE_OPEN; }
  bool IsMoving() const { return m_State == STATE_OPENING || m_State == STATE_CLOSING; }
  // The cursor reaches the buttons only while the window is open.
  void UpdateCursor(int x, int y, bool pushed);
  void Release();

  GameBase::IButton* GetButton(int index) { return index >= 0 && index < kButtons ? m_Buttons[index] : nullptr; }
  int GetQuestion() const { return m_Question; }
  int GetState() const { return m_State; }
  bool IsLoaded() const { return m_Loaded; }
  bool HasDimLayer() { return m_DimLayer.IsCreated(); }

 private:
  struct LAYOUT {
    SCRIPT_LAYOUT_PICTURE plate;
    SCRIPT_LAYOUT_BUTTON buttons[kButtons];
  };

  bool _ReadLayouts();
  void _CreateDimLayer();
  void _DrawAll(DWORD color, int ox, int oy);

  CTexturePool* m_Pool;
  int m_ScreenWidth, m_ScreenHeight;
  bool m_LayoutsRead = false;
  bool m_Loaded = false;
  int m_Question = 0;
  Base::Graphics::Graphics3D::CTextureMulti m_DimLayer;
  std::unique_ptr<GameBase::CDivideTexture> m_Plate;
  ITexture* m_PlateTexture = nullptr;
  GameBase::IButton* m_Buttons[kButtons] = {};
  ITexture* m_ButtonTextures[kButtons] = {};
  int m_PlateX = 0, m_PlateY = 0;
  int m_State = STATE_CLOSED;
  Base::Math::CQuadraticCounter m_OffsetX, m_OffsetY;
  Base::Math::CLinearCounter m_Alpha;
  std::unique_ptr<LAYOUT[]> m_Layouts;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
