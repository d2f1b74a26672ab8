/*
 * Lends out default-pool textures and counts their memory against m_PoolSizeLimit. An entry in
 * m_TextureList is either lent, with a refCount of 1, or kept, with a refCount of 0 and its flag
 * set; both count in m_PoolSize. ReleaseTexture frees a lent entry, while KeepTexture parks it for
 * TakeKeptTexture. The list and the size are changed without a lock here.
 */
#include "sdk/graphics3d/D3DTexturePool.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The texture handed out is the entry itself, so it can be found again by address. Width, height
// and format are those asked for, which TakeKeptTexture compares; size is the memory counted.
struct TEXTURE_POOL_ENTRY : CD3DTexture {
  int refCount = 0;
  DWORD size = 0;
  int width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  bool renderTarget = true;
  bool kept = false;  // given back with KeepTexture and not taken again
};

namespace {

// Entries of destroyed pools that were still handed out: kept, empty, until the process ends.
class OrphanedEntries {
 public:
  static OrphanedEntries& Get() {
    static OrphanedEntries orphans;
    return orphans;
  }
  // Takes ownership, so the address stays valid for whoever still holds the texture. Pools share
  // this store, hence the mutex.
  void Keep(TEXTURE_POOL_ENTRY* entry) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.emplace_back(entry);
  }

 private:
  std::mutex m_Lock;
  std::vector<std::unique_ptr<TEXTURE_POOL_ENTRY>> m_Entries;
};

}  // namespace

// Tests from the largest down: 48 MiB fails the first, passes the second and gets 16 MiB.
DWORD TexturePoolBudget(DWORD textureVideoMemory) {
  if (textureVideoMemory >= kTextureMemory65MiB) return kPoolBudgetLarge;
  if (textureVideoMemory >= kTextureMemory40MiB) return kPoolBudgetMedium;
  return kPoolBudgetSmall;
}

CD3DTexturePool::~CD3DTexturePool() { _ReleaseAllTexture(); }

CD3DTexture* CD3DTexturePool::CreateTexture(D3DFORMAT format, int width, int height) {
  TEXTURE_POOL_ENTRY* entry = _CreateTexture(format, width, height);
  if (!entry) {
    DebugLog("CD3DTexturePool::CreateTexture() プールサイズオーバー");
    return nullptr;
  }
  entry->refCount = 1;
  return entry;
}

CD3DTexture* CD3DTexturePool::TakeKeptTexture(D3DFORMAT format, int width, int height) {
  auto found = std::find_if(m_TextureList.begin(), m_TextureList.end(), [&](TEXTURE_POOL_ENTRY* entry) {
    return entry->kept && entry->format == format && entry->width == width && entry->height == height;
  });
  if (found == m_TextureList.end()) {
    _FreeKept();  // of another size or format: the user's pictures changed
    return CreateTexture(format, width, height);
  }
  (*found)->kept = false;
  (*found)->refCount = 1;
  // m_PoolSize stays as it is, because a kept entry was never taken off it.
  return *found;
}

void CD3DTexturePool::KeepTexture(CD3DTexture* texture) {
  TEXTURE_POOL_ENTRY* entry = _FindLentEntry(texture);
  if (entry && --entry->refCount == 0) entry->kept = true;
}

TEXTURE_POOL_ENTRY* CD3DTexturePool::_CreateTexture(D3DFORMAT format, int width, int height) {
  // Checked before the new size is known: the pool may end above its budget by one texture.
  if (m_PoolSize >= m_PoolSizeLimit) _FreeKept();
  // At a limit of 8 MiB, a pool holding 7 MiB still accepts a 4 MiB texture and then refuses until
  // it is back below 8. The initial limit of 0 refuses everything.
  if (m_PoolSize >= m_PoolSizeLimit) return nullptr;
  auto entry = std::make_unique<TEXTURE_POOL_ENTRY>();
  entry->SetManaged(true);
  if (!entry->Create(width, height, format, D3DPOOL_DEFAULT, true)) return nullptr;
  entry->width = width;
  entry->height = height;
  entry->format = format;
  const SIZE texture = entry->GetTextureSize();
  // Counted from the real texture size at 4 bytes a pixel whatever the format: 1024x512 counts as
  // 2 MiB.
  entry->size = DWORD(texture.cx) * DWORD(texture.cy) * 4;
  m_PoolSize += entry->size;
  m_TextureList.push_back(entry.get());
  return entry.release();
}

TEXTURE_POOL_ENTRY* CD3DTexturePool::_FindLentEntry(CD3DTexture* texture) {
  // Compares addresses without reading through the pointer, so one that was already freed can be
  // looked up.
  auto found = std::find_if(m_TextureList.begin(), m_TextureList.end(), [&](TEXTURE_POOL_ENTRY* entry) {
    return static_cast<CD3DTexture*>(entry) == texture && !entry->kept;
  });
  if (found != m_TextureList.end()) return *found;
  DebugLog("CD3DTexturePool::ReleaseTexture() 2重解放されようとしている");
  return nullptr;
}

void CD3DTexturePool::ReleaseTexture(CD3DTexture* texture) {
  TEXTURE_POOL_ENTRY* entry = _FindLentEntry(texture);
  if (entry && --entry->refCount == 0) _Free(entry);
}

void CD3DTexturePool::_Free(TEXTURE_POOL_ENTRY* entry) {
  m_PoolSize -= entry->size;
  entry->Release();
  m_TextureList.remove(entry);
  delete entry;
}

void CD3DTexturePool::_FreeKept() {
  // Collected first because _Free removes entries from the list, which would break a loop running
  // over it.
  std::vector<TEXTURE_POOL_ENTRY*> kept;
  std::ranges::copy_if(m_TextureList, std::back_inserter(kept), [](TEXTURE_POOL_ENTRY* entry) { return entry->kept; });
  for (TEXTURE_POOL_ENTRY* entry : kept) _Free(entry);
}

void CD3DTexturePool::_ReleaseAllTexture() {
  for (TEXTURE_POOL_ENTRY* entry : m_TextureList) {
    entry->Release();
    if (entry->refCount != 0) {
      DebugLog("CD3DTexturePool::_ReleaseAllTexture() まだ解放されていないテクスチャが存在する");
      OrphanedEntries::Get().Keep(entry);
    } else {
      delete entry;
    }
  }
  m_TextureList.clear();
  m_PoolSize = 0;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
