// Image files shared as textures among the tasks of one owner: one texture per (file name,
// colour-key flag), reference counted, freed when its last user lets go.
#pragma once

#include "sdk/base/thread/CriticalSection.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <list>
#include <string>

namespace VostGameSDK4th::GameBase {

class CTexturePool {
 public:
  using ITexture = Base::Graphics::Graphics3D::ITexture;

  CTexturePool() = default;
  virtual ~CTexturePool();
  CTexturePool(const CTexturePool&) = delete;
  CTexturePool& operator=(const CTexturePool&) = delete;

  // The shared texture of the file, loaded on the first request; null when it cannot load.
  ITexture* GetTexture(const std::string& fileName, bool colorKey);
  void ReleaseTexture(ITexture* texture);
  // Frees every texture's device memory, keeping the entries; ReloadAll loads them again.
  void UnloadAll();
  void ReloadAll();

 private:
  struct TEXTURE_ENTRY {
    int refCount = 1;
    std::string fileName;
    bool colorKey = false;
    D3DCOLOR colorKeyValue = kColorKey;
    Base::Graphics::Graphics3D::CTextureMulti texture;
  };
  static constexpr D3DCOLOR kColorKey = 0xFF00FF00;

  void _ReleaseAll();

  std::list<TEXTURE_ENTRY*> m_Entries;
  Base::Thread::CCriticalSection m_Lock;
};

}  // namespace VostGameSDK4th::GameBase
