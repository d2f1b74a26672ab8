#include "sdk/graphics3d/D3DTexturePool.h"

#include "sdk/graphics3d/D3DDeviceCaps.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

DWORD TexturePoolBudget(DWORD textureVideoMemory) {
  if (textureVideoMemory >= kTextureMemory65MiB) return kPoolBudgetLarge;
  if (textureVideoMemory >= kTextureMemory40MiB) return kPoolBudgetMedium;
  return kPoolBudgetSmall;
}

CD3DTexturePool::~CD3DTexturePool() { _ReleaseAllTexture(); }

void CD3DTexturePool::_ReleaseAllTexture() {
  m_TextureList.clear();
  m_PoolSize = 0;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
