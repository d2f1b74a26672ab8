// A motion trail over the whole screen: each frame the previous frame's picture is drawn over the
// new one at an opacity and the result kept for the next frame. Only cards with more than
// 40 MiB of texture memory get it.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Restore3DResource.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DTexture;

class CMotionBlur3D : public IRestore3DResource, public CD3DDeviceReference {
 public:
  CMotionBlur3D();
  ~CMotionBlur3D() override;
  CMotionBlur3D(const CMotionBlur3D&) = delete;
  CMotionBlur3D& operator=(const CMotionBlur3D&) = delete;

  // Switches the trail on at `alpha` (0..255); the first frame only keeps its copy.
  void Begin(int alpha);
  // Advances a fade the owner started; its last step switches the trail off.
  void Update();
  // After the frame's drawing: the trail, then the copy for the next frame.
  bool Draw();
  bool _Create();
  void _Release();

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

  // Read and set by the owner for its fade and stop.
  int m_Alpha;
  CD3DTexture* m_Texture;  // borrowed from the device's pool; null while the trail is off
  bool m_IsFirstFrame;
  bool m_IsFade;
  Math::CLinearCounter m_Counter;
  bool m_IsRestore;

 private:
  void _Stop();
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
