/*
 * Makes a picture from one Direct3D texture: each creation first releases the old image, then has
 * the texture build the new one and registers the picture, not the texture, for device restores.
 */
#include "sdk/graphics3d/TextureSingle.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The picture registers; its texture never does.
CTextureSingle::CTextureSingle() { m_Texture.SetManaged(false); }

CTextureSingle::~CTextureSingle() { Release(); }

void CTextureSingle::Release() {
  // Taken off the restore list first, so that the list keeps no pointer to a picture being
  // destroyed.
  CRestore3DResourceManager::UnregisterListed(this);
  m_Texture.Release();
}

bool CTextureSingle::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  Release();
  const bool created = m_Texture.Create(width, height, format, pool, renderTarget);
  _RegisterRestore();
  return created;
}

bool CTextureSingle::CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) {
  Release();
  // The texture has a colour key of its own, so the picture's key is handed over before the pixels
  // are made.
  m_Texture.SetColorKey(GetColorKey());
  const bool created = m_Texture.CreateFromImage(image, format, pool, colorKey);
  _RegisterRestore();
  return created;
}

bool CTextureSingle::CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                    const File::FileAsker& asker) {
  Release();
  m_Texture.SetColorKey(GetColorKey());
  const bool created = m_Texture.CreateFromFile(fileName, format, pool, colorKey, asker);
  _RegisterRestore();
  return created;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
