// Film-noise layers: every few frames a new random window of half the noise picture, drawn twice
// its size from the screen's corner, so the grain jumps about at a fixed size. The plain kind
// takes the fixed picture and moves every 4th frame, the Ex kind a named one every 2nd frame.
#pragma once

#include "sdk/base/math/Random.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/graphics3d/Texture.h"

#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageNoiseBase : public ITalkCgImageTaskBase {
 public:
  using ITexture = Base::Graphics::Graphics3D::ITexture;

  ~CTalkCgImageNoiseBase() override;

  void Update() override;
  void Draw() override;
  void GetImageSize(int* width, int* height) override;

  // The top-left corner of the drawn window in picture pixels.
  POINT GetWindowOrigin() const { return POINT{m_WindowX, m_WindowY}; }

 protected:
  // The window moves when the frame counter, counting up to `lastFrame`, wraps to 0.
  explicit CTalkCgImageNoiseBase(int lastFrame) : m_LastFrame(lastFrame) {}
  // The picture from the owner's texture pool; without it every member is cleared.
  bool _Create(const std::string& file, int width, int height);

 private:
  void _ReleaseTexture();
  bool _HasPicture() { return m_Texture && m_Texture->IsCreated(); }

  const int m_LastFrame;
  ITexture* m_Texture = nullptr;
  Base::Math::CRandom m_Random;
  int m_Frame = 0;
  int m_WindowX = 0, m_WindowY = 0;
  int m_Width = 0, m_Height = 0;
};

class CTalkCgImageNoise : public CTalkCgImageNoiseBase {
 public:
  static constexpr int kType = 5;
  static constexpr const char* kFileName = "sys\\noise2_small.bmp";

  CTalkCgImageNoise() : CTalkCgImageNoiseBase(3) {}
  int GetType() override { return kType; }
  bool Create(int width, int height) { return _Create(kFileName, width, height); }
};

class CTalkCgImageNoiseEx : public CTalkCgImageNoiseBase {
 public:
  static constexpr int kType = 6;

  CTalkCgImageNoiseEx() : CTalkCgImageNoiseBase(1) {}
  int GetType() override { return kType; }
  bool Create(const std::string& fileName, int width, int height) { return _Create(fileName, width, height); }
};

}  // namespace VostGameSDK4th::GameLibrary
