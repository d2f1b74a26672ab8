// Each device's budgeted pool of render-target textures that effects borrow while they run.
#pragma once

#include "platform/d3d8/D3D8.h"

#include <list>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DTexture;
struct TEXTURE_POOL_ENTRY;

// Budgets by the card's texture memory (the device sets m_PoolSizeLimit from them).
inline constexpr DWORD kPoolBudgetSmall = 0x800000;    // below 40 MiB
inline constexpr DWORD kPoolBudgetMedium = 0x1000000;  // 40 MiB up to 65 MiB
inline constexpr DWORD kPoolBudgetLarge = 0x1800000;   // 65 MiB or more
DWORD TexturePoolBudget(DWORD textureVideoMemory);

class CD3DTexturePool {
 public:
  CD3DTexturePool() = default;
  virtual ~CD3DTexturePool();
  CD3DTexturePool(const CD3DTexturePool&) = delete;
  CD3DTexturePool& operator=(const CD3DTexturePool&) = delete;

  // A render target of the pool (format 103: the back buffer's), or null when the budget is
  // spent or Direct3D refuses.
  CD3DTexture* CreateTexture(D3DFORMAT format, int width, int height);
  void ReleaseTexture(CD3DTexture* texture);
  // For a user that borrows a texture of one size again and again (the transitions' captures):
  // a texture given back with KeepTexture stays made and counted in the pool, and the next
  // TakeKeptTexture of its format and size gets it back holding what it held, sparing a new
  // texture's memory and clearing. Kept textures are freed when the budget would refuse a
  // texture, and when a TakeKeptTexture finds none of its format and size.
  CD3DTexture* TakeKeptTexture(D3DFORMAT format, int width, int height);
  void KeepTexture(CD3DTexture* texture);

  std::list<TEXTURE_POOL_ENTRY*> m_TextureList;
  DWORD m_PoolSizeLimit = 0;
  DWORD m_PoolSize = 0;

 private:
  TEXTURE_POOL_ENTRY* _CreateTexture(D3DFORMAT format, int width, int height);
  // An entry handed out (not kept): null, logged, for a texture given back twice.
  TEXTURE_POOL_ENTRY* _FindLentEntry(CD3DTexture* texture);
  void _Free(TEXTURE_POOL_ENTRY* entry);
  void _FreeKept();
  // Entries still handed out are emptied, not freed: their users meet an empty texture.
  void _ReleaseAllTexture();
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
