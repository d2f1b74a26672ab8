// A task that draws a rectangle of one image file with an opacity and an offset.
#pragma once

#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>
#include <string>

namespace VostGameSDK4th::GameBase {

// Where rectangles of a drawing's own coordinates land on the screen: scaled, then moved.
struct SPRITE_PLACEMENT {
  float scale = 1.0f, left = 0.0f, top = 0.0f;
  Base::Graphics::Graphics3D::RECTF Place(float l, float t, float r, float b) const {
    return {l * scale + left, t * scale + top, r * scale + left, b * scale + top};
  }
};

class CSpriteTexture : public ITask {
 public:
  CSpriteTexture() = default;
  ~CSpriteTexture() override { Release(); }

  // The image placed at (0, 0) with alpha 255; false when it cannot be loaded.
  bool Load(const std::string& fileName);
  void Release();
  // The whole image with its top-left corner at (x, y).
  void SetPosition(int x, int y);
  void SetDestRect(int left, int top, int right, int bottom);
  void SetSrcRect(int left, int top, int right, int bottom);
  void SetAlpha(int alpha);

  void Initialize() override {}
  void Update() override {}
  void Draw() override { DrawPlaced(SPRITE_PLACEMENT{}); }
  // The destination rectangle, moved by the offset, then placed.
  void DrawPlaced(const SPRITE_PLACEMENT& placement);
  void Restore() override {}
  void Suspend() override { m_Texture.Unload(); }
  void Resume() override { m_Texture.Reload(); }
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  Base::Graphics::Graphics3D::CTextureMulti m_Texture;
  RECT m_DestRect{0, 0, 0, 0};
  RECT m_SrcRect{0, 0, 0, 0};
  // Written directly by the owners as well.
  int32_t m_Alpha = 0;
  int32_t m_OffsetX = 0, m_OffsetY = 0;
};

}  // namespace VostGameSDK4th::GameBase
