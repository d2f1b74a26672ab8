// A text placed by a talk script as a picture layer: rendered once with a font into a picture
// that an inner still-image layer shows with all its transforms, brightness, blur and motions.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/graphics3d/TextureText.h"

#include <string>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageText : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 14;

  ~CTalkCgImageText() override;

  // Renders the text (face types outside 0..3 as 0, quality 2, A8R8G8B8, managed) and copies it
  // into a blank picture of the inner layer of the rendered size; false when either fails.
  virtual bool SetText(const std::string& text, D3DCOLOR color, D3DCOLOR effectColor, int effect, int faceType,
                       int fontWidth, int fontHeight);
  virtual void Release() { m_Inner.Release(); }
  virtual bool IsCreated() { return m_Inner.IsCreated(); }

  // The text rendered again into the inner picture after a device reset.
  void Restore() override;
  int GetType() override { return kType; }

  void Update() override { m_Inner.Update(); }
  void Draw() override { m_Inner.Draw(); }
  void Suspend() override { m_Inner.Suspend(); }
  void Resume() override { m_Inner.Resume(); }
  void SetPosition(int x, int y) override { m_Inner.SetPosition(x, y); }
  void SetPositionZ(int z) override { m_Inner.SetPositionZ(z); }
  void SetScale(float sx, float sy, int cx, int cy) override { m_Inner.SetScale(sx, sy, cx, cy); }
  void SetRotate(int angle, int cx, int cy) override { m_Inner.SetRotate(angle, cx, cy); }
  void SetMatrix(const float* matrix) override { m_Inner.SetMatrix(matrix); }
  void SetBright(int bright) override { m_Inner.SetBright(bright); }
  void SetBlur(int blur) override { m_Inner.SetBlur(blur); }
  void SetDrawMode(int mode) override { m_Inner.SetDrawMode(mode); }
  void GetPosition(int* x, int* y) override { m_Inner.GetPosition(x, y); }
  int GetPositionZ() override { return m_Inner.GetPositionZ(); }
  void GetScale(float* sx, float* sy, int* center) override { m_Inner.GetScale(sx, sy, center); }
  void GetRotate(int* angle, int* center) override { m_Inner.GetRotate(angle, center); }
  void GetMatrix(float* matrix) override { m_Inner.GetMatrix(matrix); }
  int GetBright() override { return m_Inner.GetBright(); }
  int GetBlur() override { return m_Inner.GetBlur(); }
  int GetDrawMode() override { return m_Inner.GetDrawMode(); }
  void GetImageSize(int* width, int* height) override { m_Inner.GetImageSize(width, height); }
  void SetWave(bool on) override { m_Inner.SetWave(on); }
  void SetWaveSpeed(int speed) override { m_Inner.SetWaveSpeed(speed); }
  void SetWavePitch(int pitch) override { m_Inner.SetWavePitch(pitch); }
  void SetWaveAmplitude(int amplitude) override { m_Inner.SetWaveAmplitude(amplitude); }
  bool IsWave() override { return m_Inner.IsWave(); }
  int GetWaveSpeed() override { return m_Inner.GetWaveSpeed(); }
  int GetWavePitch() override { return m_Inner.GetWavePitch(); }
  int GetWaveAmplitude() override { return m_Inner.GetWaveAmplitude(); }
  void SetOffset(int x, int y) override { m_Inner.SetOffset(x, y); }
  void GetOffset(int* x, int* y) override { m_Inner.GetOffset(x, y); }
  void SetInMotion(int kind, int frames) override { m_Inner.SetInMotion(kind, frames); }
  void SetOutMotion(int kind, int frames) override { m_Inner.SetOutMotion(kind, frames); }
  void BeginInMotion() override { m_Inner.BeginInMotion(); }
  void EndInMotion() override { m_Inner.EndInMotion(); }
  void BeginOutMotion() override { m_Inner.BeginOutMotion(); }
  void EndOutMotion() override { m_Inner.EndOutMotion(); }
  bool DrawSmall() override { return m_Inner.DrawSmall(); }

  const std::string& GetText() const { return m_Text; }
  // The inner layer's picture (null before SetText).
  Base::Graphics::Graphics3D::ITexture* GetPicture() { return m_Inner.Picture(); }

 private:
  // The still layer whose picture the text is copied into.
  class CTextPicture : public CTalkCgImage {
   public:
    ITexture* Picture() { return m_Texture; }
  };

  // The kept text with its look rendered into `rendered`, and copied over the inner picture.
  bool _Render(Base::Graphics::Graphics3D::CTextureText& rendered);
  void _CopyIn(Base::Graphics::Graphics3D::CTextureText& rendered);

  CTextPicture m_Inner;
  std::string m_Text;
  D3DCOLOR m_Color = 0;
  D3DCOLOR m_EffectColor = 0;
  int m_Effect = 0;
  int m_FaceType = 0;
  int m_FontWidth = 0;
  int m_FontHeight = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
