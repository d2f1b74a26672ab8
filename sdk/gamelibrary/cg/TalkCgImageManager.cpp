#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

namespace VostGameSDK4th::GameLibrary {

CTalkCgImageManager::CTalkCgImageManager(CConfigData* config, GameBase::CTexturePool* texturePool)
    : m_Config(config), m_TexturePool(texturePool) {}

}  // namespace VostGameSDK4th::GameLibrary
