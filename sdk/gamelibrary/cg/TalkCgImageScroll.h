// Scroll layers: one picture repeated endlessly and moving at a constant speed, drawn four times
// side by side with the layer's rotation, shake offset, opacity and blend mode. The horizontal
// kind scales itself to the screen; the vertical kind draws at the design scale.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageScrollBase : public ITalkCgImageTaskBase {
 public:
  ~CTalkCgImageScrollBase() override { m_Picture.Release(); }

  void Update() override;
  void Suspend() override { m_Picture.Unload(); }
  void Resume() override { m_Picture.Reload(); }

  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetOffset(int x, int y) override;
  void GetOffset(int* x, int* y) override;
  void SetRotate(int angle, int centerX, int centerY) override;
  void GetRotate(int* angle, int* center) override;
  void SetBright(int bright) override { m_Bright = bright; }
  int GetBright() override { return m_Bright; }
  void SetDrawMode(int mode) override { m_DrawMode = mode; }
  int GetDrawMode() override { return m_DrawMode; }
  void GetImageSize(int* width, int* height) override;

  // The picture loaded afresh, every attribute back at its start and the speed in picture pixels
  // per frame.
  bool Create(const std::string& fileName, float speed);

  // The scroll progress along the kind's axis.
  float GetScroll() const { return m_IsVertical ? m_PosY : m_PosX; }

 protected:
  explicit CTalkCgImageScrollBase(bool vertical) : m_IsVertical(vertical) {}

  // The four copies, each `step` (one picture length) apart, k = 1, 0, -1, -2, after `before` and
  // before the placement M: position, turn about the centre and (with effects on) the shake.
  void _DrawCopies(const D3DMATRIX& before, float stepX, float stepY, float scale, bool effects);

 private:
  const bool m_IsVertical;
  Base::Graphics::Graphics3D::CTextureMulti m_Picture;
  float m_PosX = 0.0f, m_PosY = 0.0f;
  int m_OffsetX = 0, m_OffsetY = 0;
  int m_Bright = 256;
  float m_Speed = 0.0f;
  int m_Angle = 0;
  int m_RotateCenterX = 0, m_RotateCenterY = 0;
  int m_DrawMode = 0;
};

class CTalkCgImageScrollX : public CTalkCgImageScrollBase {
 public:
  static constexpr int kType = 9;

  CTalkCgImageScrollX() : CTalkCgImageScrollBase(false) {}
  int GetType() override { return kType; }
  void Draw() override;

  // The configuration this kind's drawing reads (the screen width and the effects switch); its
  // creator sets it beside the base's.
  CConfigData* m_ScrollConfig = nullptr;
};

class CTalkCgImageScrollY : public CTalkCgImageScrollBase {
 public:
  static constexpr int kType = 10;

  CTalkCgImageScrollY() : CTalkCgImageScrollBase(true) {}
  int GetType() override { return kType; }
  void Draw() override;
};

}  // namespace VostGameSDK4th::GameLibrary
