// The diagnostics overlay of DebugMode: fourteen rows over the picture with the frame rate, the
// process's GDI and USER object counts and the texture memory in use, faded with F6, F7 and F8.
// It draws text textures, so it lives with the graphics layer.
#pragma once

#include "sdk/base/timer/Timer.h"
#include "sdk/graphics3d/TextureText.h"

namespace VostGameSDK4th::Base::Auxiliary {

class CDebugStringLayer3D {
 public:
  static constexpr int kRowCapacity = 20;
  static constexpr int kRowCount = 14;
  static constexpr int kFrameRing = 15;
  enum Row { kFpsRow = 0, kGdiRow = 11, kUserRow = 12, kTextureRow = 13 };

  CDebugStringLayer3D();
  virtual ~CDebugStringLayer3D();
  CDebugStringLayer3D(const CDebugStringLayer3D&) = delete;
  CDebugStringLayer3D& operator=(const CDebugStringLayer3D&) = delete;

  // The frame's work begins.
  void Start() { m_FrameTimer.Start(); }
  // Between the scene's begin and end: refresh the values (every 16th call), read the keys, draw.
  void Update();
  // After the frame.
  void AddFrameTime();

  int GetAlpha() const { return m_Alpha; }
  int GetValue(int row) const { return m_Values[row]; }

 private:
  void _Refresh();
  void _ReadKeys();
  void _Draw();
  static Graphics::Graphics3D::CTextureText* _MakeText(const std::string& text);

  Graphics::Graphics3D::CTextureText* m_Labels[kRowCapacity] = {};
  Graphics::Graphics3D::CTextureText* m_Digits[10] = {};
  int m_Alpha = 0;
  int m_Values[kRowCapacity] = {};
  int m_LastRate = 0;
  DWORD m_FrameTimes[kFrameRing] = {};
  int m_FrameIndex = 0;
  Timer::CTimer m_FrameTimer;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
