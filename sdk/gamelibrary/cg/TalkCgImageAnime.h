// The frame-animation layer: one image cut into equal frames side by side, each frame a still
// layer of its own, cycled at a speed and optionally cross-faded from one frame to the next.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"

#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageAnime : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 1;

  ~CTalkCgImageAnime() override;

  void Update() override;
  void Draw() override;
  void Restore() override;
  int GetType() override { return kType; }

  void SetPosition(int x, int y) override;
  void SetScale(float sx, float sy, int cx, int cy) override;
  void SetRotate(int angle, int cx, int cy) override;
  void SetMatrix(const float* matrix) override;
  void SetBright(int bright) override;
  void SetBlur(int blur) override;
  void SetDrawMode(int mode) override;
  void GetPosition(int* x, int* y) override;
  void GetScale(float* sx, float* sy, int* center) override;
  void GetRotate(int* angle, int* center) override;
  void GetMatrix(float* matrix) override;
  int GetBright() override;
  int GetBlur() override;
  int GetDrawMode() override;
  void GetImageSize(int* width, int* height) override;
  void SetOffset(int x, int y) override;
  void GetOffset(int* x, int* y) override;
  void SetInMotion(int kind, int frames) override;
  void SetOutMotion(int kind, int frames) override;
  void BeginInMotion() override;
  void EndInMotion() override;
  void BeginOutMotion() override;
  void EndOutMotion() override;
  // The first frame from the image's small copy, or the normal draw without one.
  bool DrawSmall() override;

  // Frames of (image width / frames) x image height; 0 frames make one. Fails when the image
  // cannot be read or the frames would be less than a pixel wide.
  virtual bool Create(const std::string& file, int frames, bool crossFade);
  virtual void Release();
  virtual bool IsCreated() { return !m_Frames.empty(); }
  // 1 or -n: each frame for n updates; above 1: that many frames on each update. 0 counts as 1.
  virtual void SetSpeed(int speed) { m_Speed = speed == 0 ? 1 : speed; }

  int GetCurrentFrame() const { return m_CurrentFrame; }
  int GetFrameCount() const { return m_FrameCount; }
  // The fade level 0..255 of the current frame over the previous one.
  int GetFadeLevel() { return m_FrameCounter.GetValue(); }
  CTalkCgImage* GetFrame(int index) { return m_Frames[size_t(index)].get(); }

 private:
  // The frames' pixels from the image: every frame emptied, then its strip copied in.
  bool _FillFrames(Base::Graphics::Graphics3D::ITexture& image);
  template <class Act>
  void _ForEachFrame(Act act);
  CTalkCgImage* _First() { return m_Frames.empty() ? nullptr : m_Frames.front().get(); }
  void _DrawCrossFade();

  int m_FrameCount = 0;
  int m_Speed = 0;
  bool m_CrossFade = false;
  int m_OffsetX = 0, m_OffsetY = 0;
  // The one blurred picture the frames share.
  CLayerBlur m_LayerBlur;
  std::vector<std::unique_ptr<CTalkCgImage>> m_Frames;
  std::string m_FileName;
  int m_CurrentFrame = 0;
  Base::Math::CLinearCounter m_FrameCounter;
};

}  // namespace VostGameSDK4th::GameLibrary
