// The colour layer: a plain rectangle of one colour in screen pixels, beneath the pictures. It
// neither scales nor animates.
#pragma once

#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkCgImageColor : public ITalkCgImageTaskBase {
 public:
  static constexpr int kType = 3;

  void Draw() override;
  int GetType() override { return kType; }
  void SetPosition(int x, int y) override;
  void GetPosition(int* x, int* y) override;
  void SetPositionZ(int z) override { m_PosZ = z; }
  int GetPositionZ() override { return m_PosZ; }
  void GetImageSize(int* width, int* height) override;

  virtual bool Create(int width, int height, D3DCOLOR color);
  virtual void Release() { m_IsCreated = false; }
  virtual bool IsCreated() { return m_IsCreated; }

 private:
  int m_PosZ = 0;
  D3DCOLOR m_Color = 0;
  bool m_IsCreated = false;
  int m_PosX = 0, m_PosY = 0;
  int m_Width = 0, m_Height = 0;
};

}  // namespace VostGameSDK4th::GameLibrary
