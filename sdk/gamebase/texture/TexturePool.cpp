/*
 * Loads an image file once per name and colour-key flag and hands out pointers to the shared
 * texture. Entries live on the heap, so a texture's address stays the same until its last release
 * and serves as the caller's handle. Each public method holds the lock for its whole run, file
 * loading included.
 */
#include "sdk/gamebase/texture/TexturePool.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::GameBase {

using Base::Thread::CCriticalLock;

namespace {
constexpr D3DFORMAT kFormat = D3DFMT_A8R8G8B8;
constexpr D3DPOOL kPool = D3DPOOL_MANAGED;
}  // namespace

CTexturePool::~CTexturePool() { _ReleaseAll(); }

CTexturePool::ITexture* CTexturePool::GetTexture(const std::string& fileName, bool colorKey) {
  CCriticalLock lock(&m_Lock);
  for (TEXTURE_ENTRY* entry : m_Entries) {
    if (entry->fileName == fileName && entry->colorKey == colorKey && entry->colorKeyValue == kColorKey) {
      ++entry->refCount;
      return &entry->texture;
    }
  }
  // The new entry's count starts at 1, which already stands for this caller.
  auto* entry = new TEXTURE_ENTRY;
  entry->fileName = fileName;
  entry->colorKey = colorKey;
  entry->texture.SetColorKey(kColorKey);
  if (!entry->texture.CreateFromFile(fileName, kFormat, kPool, colorKey)) {
    DebugTrace("TexturePool内部のテクスチャ作成に失敗:%s", fileName.c_str());
    delete entry;
    return nullptr;
  }
  m_Entries.push_back(entry);
  return &entry->texture;
}

// Matches by address, so null or another pool's texture changes nothing.
void CTexturePool::ReleaseTexture(ITexture* texture) {
  CCriticalLock lock(&m_Lock);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    TEXTURE_ENTRY* entry = *it;
    if (&entry->texture != texture) continue;
    if (--entry->refCount <= 0) {
      entry->texture.Release();
      delete entry;
      m_Entries.erase(it);
    }
    return;
  }
}

void CTexturePool::UnloadAll() {
  CCriticalLock lock(&m_Lock);
  for (TEXTURE_ENTRY* entry : m_Entries) entry->texture.Release();
}

void CTexturePool::ReloadAll() {
  CCriticalLock lock(&m_Lock);
  for (TEXTURE_ENTRY* entry : m_Entries) entry->texture.CreateFromFile(entry->fileName, kFormat, kPool, entry->colorKey);
}

// Ignores the counts: pointers still held by callers end here with the pool.
void CTexturePool::_ReleaseAll() {
  CCriticalLock lock(&m_Lock);
  for (TEXTURE_ENTRY* entry : m_Entries) {
    entry->texture.Release();
    delete entry;
  }
  m_Entries.clear();
}

}  // namespace VostGameSDK4th::GameBase
