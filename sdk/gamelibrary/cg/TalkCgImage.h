// The still-image layer: one picture of the texture pool (or a blank one of its own) with every
// attribute of the layer base, in and out motions, a wave, a blur and a thumbnail draw.
#pragma once

#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/gamelibrary/cg/LayerBlur.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImage : public ITalkCgImageTaskBase {
 public:
  using ITexture = Base::Graphics::Graphics3D::ITexture;
  static constexpr int kType = 0;

  CTalkCgImage();
  ~CTalkCgImage() override;

  void Update() override;
  void Draw() override;
  int GetType() override { return kType; }

  void SetPosition(int x, int y) override;
  void SetPositionZ(int z) override { m_PosZ = z; }
  void SetScale(float sx, float sy, int cx, int cy) override;
  void SetRotate(int angle, int cx, int cy) override;
  void SetMatrix(const float* matrix) override;
  void SetBright(int bright) override;
  void SetBlur(int blur) override;
  void SetDrawMode(int mode) override { m_DrawMode = mode; }
  void GetPosition(int* x, int* y) override;
  int GetPositionZ() override { return m_PosZ; }
  void GetScale(float* sx, float* sy, int* center) override;
  void GetRotate(int* angle, int* center) override;
  void GetMatrix(float* matrix) override;
  int GetBright() override { return m_Bright; }
  int GetBlur() override { return m_Blur; }
  int GetDrawMode() override { return m_DrawMode; }
  void GetImageSize(int* width, int* height) override;
  void SetWave(bool on) override;
  void SetWaveSpeed(int speed) override { m_WaveSpeed = speed; }
  void SetWavePitch(int pitch) override { m_WavePitch = pitch; }
  void SetWaveAmplitude(int amplitude) override { m_WaveAmplitude = amplitude; }
  bool IsWave() override { return m_IsWave; }
  int GetWaveSpeed() override { return m_WaveSpeed; }
  int GetWavePitch() override { return m_WavePitch; }
  int GetWaveAmplitude() override { return m_WaveAmplitude; }
  void SetOffset(int x, int y) override;
  void GetOffset(int* x, int* y) override;
  // The motions keep the picture they were made with: set them again after Create or Load.
  void SetInMotion(int kind, int frames) override { _CreateMotion(&m_InMotion, kind, frames); }
  void SetOutMotion(int kind, int frames) override { _CreateMotion(&m_OutMotion, kind, frames); }
  void BeginInMotion() override;
  void EndInMotion() override;
  void BeginOutMotion() override;
  void EndOutMotion() override;
  // The picture's small copy under "obj\small\", or the normal draw when there is none.
  bool DrawSmall() override;

  // A blank width x height picture of the layer's own.
  virtual bool Create(int width, int height);
  // The file's picture from the owner's texture pool.
  virtual bool Load(const std::string& file, bool poolFlag);
  virtual void Release();
  virtual bool IsCreated();

  int GetMotionState() const { return m_MotionState; }
  int GetWavePhase() const { return m_WavePhase; }
  const std::string& GetFileName() const { return m_FileName; }
  // The picture drawn; null until Create or Load.
  ITexture* GetTexture() { return m_Texture; }
  // The layer transform without the screen factor.
  D3DMATRIX GetPlacement() { return _Placement(1.0f); }

  // Keeps the blurred picture in `shared` instead of the layer's own: the frames of one
  // animation share one, so the animation holds at most one blurred picture.
  void ShareLayerBlur(CLayerBlur* shared) { m_LayerBlur = shared; }

  // The thumbnail's file: "obj\small\" after the first six characters of a "sys_" name, else
  // in front of it.
  static std::string SmallFileName(const std::string& file);

 protected:
  // The layer transform W; the scale centre multiplied by `centerScale` first.
  D3DMATRIX _Placement(float centerScale);
  // The translation by the (shaken) position and Z.
  D3DMATRIX _Translation();
  void _ResetAttributes();
  void _CreateMotion(GameBase::CMotionTextureBase** motion, int kind, int frames);
  void _DrawWave(const D3DMATRIX& matrix, D3DCOLOR color);
  // The picture as its motion state shows it: through a motion, blurred or sharp.
  void _DrawShown(const D3DMATRIX& world, D3DCOLOR color);
  // The sharp picture in the draw mode; the stage-0 filter is linear meanwhile.
  virtual void _DrawSharp(const D3DMATRIX& screen, D3DCOLOR color);
  GameBase::CMotionTextureBase* _CurrentMotion();

  ITexture* m_Texture = nullptr;
  bool m_IsOwnTexture = false;
  Base::Graphics::Graphics3D::CTextureMulti m_OwnTexture;
  GameBase::CMotionTextureBase* m_InMotion = nullptr;
  GameBase::CMotionTextureBase* m_OutMotion = nullptr;
  GameBase::CMotionTextureFactory m_MotionFactory;
  int m_MotionState = GameBase::MOTION_STATE_HIDE;
  std::string m_FileName;
  int m_PosX = 0, m_PosY = 0;
  int m_PosZ = 0;
  int m_OffsetX = 0, m_OffsetY = 0;
  float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
  int m_ScaleCenterX = 0, m_ScaleCenterY = 0;
  int m_Angle = 0;
  int m_RotateCenterX = 0, m_RotateCenterY = 0;
  float m_Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int m_Bright = 255;
  int m_Blur = 0;
  int m_DrawMode = 0;
  bool m_IsWave = false;
  int m_WaveSpeed = 0, m_WavePitch = 0;
  int m_WaveAmplitude = 0;
  int m_WavePhase = 0;
  CLayerBlur m_OwnLayerBlur;
  CLayerBlur* m_LayerBlur = &m_OwnLayerBlur;
};

}  // namespace VostGameSDK4th::GameLibrary
