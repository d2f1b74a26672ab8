// The owner of the talk player's picture layers. The layers reach the shared texture pool of
// their owner through it.
#pragma once

namespace VostGameSDK4th::GameBase {
class CTexturePool;
}

namespace VostGameSDK4th::GameLibrary {

class CConfigData;

class CTalkCgImageManager {
 public:
  // Neither the configuration nor the pool is owned; both outlive the manager.
  CTalkCgImageManager(CConfigData* config, GameBase::CTexturePool* texturePool);
  virtual ~CTalkCgImageManager() = default;
  CTalkCgImageManager(const CTalkCgImageManager&) = delete;
  CTalkCgImageManager& operator=(const CTalkCgImageManager&) = delete;

  GameBase::CTexturePool* GetTexturePool() { return m_TexturePool; }
  CConfigData* GetConfig() { return m_Config; }

 private:
  CConfigData* m_Config;
  GameBase::CTexturePool* m_TexturePool;
};

}  // namespace VostGameSDK4th::GameLibrary
