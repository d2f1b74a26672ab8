// Short-lived sparks of the slash cut-ins: one flash picture added onto the screen, centred on a
// point, darkening to nothing over its first 30 draws and gone after 35 updates.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/motion/SpriteTexture.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <list>

namespace VostGameSDK4th::GameLibrary {

class CSparkTexture : public GameBase::ITask {
 public:
  struct SPARK {
    int centerX = 0, centerY = 0;
    bool alive = true;
    bool imageA = true;
    Base::Math::CLinearCounter fade;  // advanced per draw
    Base::Math::CLinearCounter life;  // advanced per update
    RECT dest{0, 0, 0, 0};
    RECT src{0, 0, 0, 0};
  };

  CSparkTexture() = default;
  ~CSparkTexture() override { Release(); }
  CSparkTexture(const CSparkTexture&) = delete;
  CSparkTexture& operator=(const CSparkTexture&) = delete;

  // Both pictures; a picture that fails to load leaves its sparks invisible.
  void Load();
  void Release();
  // One spark centred on (x, y); its picture is chosen by a generator seeded from the clock.
  void Spawn(int x, int y);

  void Initialize() override {}
  void Update() override;
  void Draw() override { DrawPlaced(GameBase::SPRITE_PLACEMENT{}); }
  // Each spark's rectangle, moved by the offset, then placed.
  void DrawPlaced(const GameBase::SPRITE_PLACEMENT& placement);
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  const std::list<SPARK>& GetSparks() const { return m_Sparks; }

  // Added to every spark when drawing; the owner writes its shake here each frame.
  int m_OffsetX = 0, m_OffsetY = 0;

 private:
  Base::Graphics::Graphics3D::CD3DTexture m_ImageA;
  Base::Graphics::Graphics3D::CD3DTexture m_ImageB;
  std::list<SPARK> m_Sparks;
};

}  // namespace VostGameSDK4th::GameLibrary
