// Motion textures by their numbered kind, for callers that take the kind from data.
#pragma once

#include "sdk/gamebase/motion/MotionTextureBase.h"

namespace VostGameSDK4th::GameBase {

class IMotionTextureFactory {
 public:
  // A new hidden motion texture without a texture; null when there is no memory.
  virtual CMotionTextureBase* Create(int kind) = 0;
  virtual void Release(CMotionTextureBase* texture) = 0;
  virtual ~IMotionTextureFactory() = default;
};

// Kinds 1 to 43; every other kind is the motion-less CNullMotionTexture.
class CMotionTextureFactory : public IMotionTextureFactory {
 public:
  CMotionTextureBase* Create(int kind) override;
  void Release(CMotionTextureBase* texture) override { delete texture; }
};

}  // namespace VostGameSDK4th::GameBase
