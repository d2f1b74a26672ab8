// Pictures of exactly one Direct3D texture: one that the picture owns, and a wrapper around one
// that somebody else owns (the transition driver's render textures).
#pragma once

#include "sdk/graphics3d/Texture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// A picture that is a grid of one tile, so the tile sizes equal the picture's sizes and the tile
// coordinates are ignored. The texture is a member and shares the picture's lifetime; device
// events reach it through the picture, which is the one registered.
class CTextureSingle : public IImageTexture {
 public:
  CTextureSingle();
  ~CTextureSingle() override;

  void Release() override;
  bool IsCreated() override { return m_Texture.IsCreated(); }
  D3DFORMAT GetFormat() override { return D3DFORMAT(m_Texture.GetFormat()); }
  D3DPOOL GetPool() override { return m_Texture.GetPool(); }
  SIZE GetTileNum() override { return SIZE{1, 1}; }
  SIZE GetTileSize(int, int) override { return m_Texture.GetSize(); }
  SIZE GetSize() override { return m_Texture.GetSize(); }
  SIZE GetTileTextureSize(int, int) override { return m_Texture.GetTextureSize(); }
  SIZE GetTextureSize() override { return m_Texture.GetTextureSize(); }
  // Points into this object, so it must not be deleted or kept beyond the picture. It is non-null
  // even before a creation; ask IsCreated whether there is an image.
  CD3DTexture* GetTexture(int, int) override { return &m_Texture; }
  void Unload() override { m_Texture.Unload(); }
  void Reload() override { m_Texture.Reload(); }

  // A managed picture registers, whichever way it is made, so a default-pool texture never
  // outlives a reset.
  bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) override;
  bool CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) override;
  bool CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                      const File::FileAsker& asker = File::FileAsker::Here()) override;

  void OnLostDevice() override { m_Texture.OnLostDevice(); }
  void OnResetDevice() override { m_Texture.OnResetDevice(); }
  void OnDestroyDevice() override { Release(); }

 private:
  CD3DTexture m_Texture;
};

// Lets code that expects an ITexture use a texture it doesn't own. Release and the destructor
// leave the texture alone, so its owner must keep it alive for as long as the wrapper is used.
class CTextureSingleInD3DWrapperNonOwner : public ITexture {
 public:
  explicit CTextureSingleInD3DWrapperNonOwner(CD3DTexture* texture) : m_Texture(texture) {}

  void Release() override {}
  bool IsCreated() override { return m_Texture && m_Texture->IsCreated(); }
  // With a null texture the getters answer unknown format, pool zero and empty sizes.
  D3DFORMAT GetFormat() override { return m_Texture ? D3DFORMAT(m_Texture->GetFormat()) : D3DFMT_UNKNOWN; }
  D3DPOOL GetPool() override { return m_Texture ? m_Texture->GetPool() : D3DPOOL(0); }
  SIZE GetTileNum() override { return SIZE{1, 1}; }
  SIZE GetTileSize(int, int) override { return GetSize(); }
  SIZE GetSize() override { return m_Texture ? m_Texture->GetSize() : SIZE{0, 0}; }
  SIZE GetTileTextureSize(int, int) override { return GetTextureSize(); }
  SIZE GetTextureSize() override { return m_Texture ? m_Texture->GetTextureSize() : SIZE{0, 0}; }
  CD3DTexture* GetTexture(int, int) override { return m_Texture; }
  void Unload() override { m_Texture->Unload(); }
  void Reload() override { m_Texture->Reload(); }

  // Device events are ignored here; handling them falls to the texture's owner.
  void OnLostDevice() override {}
  void OnResetDevice() override {}
  void OnDestroyDevice() override {}

 private:
  CD3DTexture* const m_Texture;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
