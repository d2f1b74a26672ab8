// The eye-blink layer: a character picture with an eye region drawn over it from a sheet of eye
// cells, playing short eye animations (blinks) after pauses of random length. An "#eye_anime_sc"
// file names the pictures, the sheet grid and eye position, the pause range and the animations.
#pragma once

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"

#include <string>
#include <vector>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageEye : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 16;

  struct FRAME {
    int col = 0, row = 0;
    int duration = 0;  // frames
  };
  using ANIMATION = std::vector<FRAME>;

  CTalkCgImageEye();
  ~CTalkCgImageEye() override { Release(); }

  int GetType() override { return kType; }
  void Update() override;
  void Draw() override;

  void SetPosition(int x, int y) override;
  void SetScale(float sx, float sy, int cx, int cy) override;
  void SetRotate(int angle, int cx, int cy) override;
  void SetMatrix(const float* matrix) override;
  void SetBright(int bright) override;
  void SetBlur(int blur) override;
  void SetDrawMode(int mode) override { m_DrawMode = mode; }
  void SetOffset(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void GetScale(float* sx, float* sy, int* center) override;
  void GetRotate(int* angle, int* center) override;
  void GetMatrix(float* matrix) override;
  int GetBright() override { return m_Bright; }
  int GetBlur() override { return m_Blur; }
  int GetDrawMode() override { return m_DrawMode; }
  void GetOffset(int* x, int* y) override;
  void GetImageSize(int* width, int* height) override;

  // Reads the file and takes its pictures from the owner's pool; false (and empty) when the
  // file, its first line or a picture is missing.
  virtual bool Load(const std::string& file);
  virtual void Release();
  // True when at least one animation was read.
  virtual bool IsLoaded() { return !m_Animations.empty(); }

  // The (animation, frame) shown now: the playing one, else the last one played.
  void GetShownFrame(int* animation, int* frame) const;
  const FRAME& GetShownCell() const;
  int GetPauseLength() const { return m_PauseLength; }
  bool IsPausing() const { return m_CurrentAnimation < 0; }
  int GetEyeX() const { return m_EyeX; }
  int GetEyeY() const { return m_EyeY; }
  const std::vector<ANIMATION>& GetAnimations() const { return m_Animations; }

 private:
  bool _ReadFile(const std::string& file);
  void _EndAnimation();
  D3DMATRIX _Transform(float x, float y);

  std::string m_FileName;
  GameBase::CDivideTexture m_Grid;
  Base::Graphics::Graphics3D::ITexture* m_BaseTexture = nullptr;
  Base::Graphics::Graphics3D::ITexture* m_EyeTexture = nullptr;
  int m_Cols = 0, m_Rows = 0;
  int m_EyeX = 0, m_EyeY = 0;
  int m_BlankMin = 0, m_BlankMax = 0;
  std::vector<ANIMATION> m_Animations;
  int m_PauseLength = 0;
  int m_CurrentAnimation = -1, m_CurrentFrame = -1;
  int m_FrameCount = 0;
  int m_LastAnimation = 0, m_LastFrame = 0;
  int m_PosX = 0, m_PosY = 0;
  int m_OffsetX = 0, m_OffsetY = 0;
  float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
  int m_ScaleCenterX = 0, m_ScaleCenterY = 0;
  int m_Angle = 0;
  int m_RotateCenterX = 0, m_RotateCenterY = 0;
  float m_Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int m_Bright = 255;
  int m_Blur = 0;
  int m_DrawMode = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
