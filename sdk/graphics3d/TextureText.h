// A string rendered by the text surface into a tiled picture that renders itself again after a
// device reset, and the process-wide cache that shares one such texture per glyph request.
#pragma once

#include "sdk/graphics2d/font/Font.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <list>
#include <string>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CTextureText : public ITexture {
 public:
  CTextureText() = default;
  ~CTextureText() override;

  void Release() override;
  bool IsCreated() override { return m_Texture.IsCreated(); }
  D3DFORMAT GetFormat() override { return m_Texture.GetFormat(); }
  D3DPOOL GetPool() override { return m_Texture.GetPool(); }
  SIZE GetTileNum() override { return m_Texture.GetTileNum(); }
  SIZE GetTileSize(int x, int y) override { return m_Texture.GetTileSize(x, y); }
  SIZE GetSize() override { return m_Texture.GetSize(); }
  SIZE GetTileTextureSize(int x, int y) override { return m_Texture.GetTileTextureSize(x, y); }
  SIZE GetTextureSize() override { return m_Texture.GetTextureSize(); }
  CD3DTexture* GetTexture(int x, int y) override { return m_Texture.GetTexture(x, y); }
  void Unload() override;
  void Reload() override;

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  // Renders the text with m_Font into a new picture; false (and empty) on any failure.
  virtual bool SetText(const std::string& text, int effect, int quality, D3DFORMAT format, D3DPOOL pool);
  virtual void SetColor(D3DCOLOR color) { m_Color = color; }
  virtual void SetEffectOffset(int x, int y) { m_EffectOffset = POINT{x, y}; }
  virtual void SetEffectColor(D3DCOLOR color) { m_EffectColor = color; }
  virtual void SetEffectAlpha(int alpha) { m_EffectAlpha = alpha; }
  virtual D3DCOLOR GetColor() { return m_Color; }
  virtual POINT GetEffectOffset() { return m_EffectOffset; }
  virtual D3DCOLOR GetEffectColor() { return m_EffectColor; }
  virtual int GetEffectAlpha() { return m_EffectAlpha; }
  virtual POINT GetTextOrigin() { return m_TextOrigin; }
  std::string GetText() const { return m_Text; }
  int GetEffect() const { return m_Effect; }
  int GetQuality() const { return m_Quality; }

  // Set by the owner before SetText.
  Graphics2D::CFont m_Font;

 private:
  bool _Render();

  CTextureMulti m_Texture;
  std::string m_Text;
  D3DCOLOR m_Color = 0xFFFFFFFF;
  int m_Effect = 0;
  int m_Quality = 0;
  D3DCOLOR m_EffectColor = 0xFF000000;
  POINT m_EffectOffset{2, 2};
  int m_EffectAlpha = 255;
  POINT m_TextOrigin{0, 0};
  bool m_RestorePending = false;
  bool m_Unloaded = false;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
};

struct TEXT_POOL_ENTRY {
  CTextureText* texture;
  int refCount;
  DWORD size;
};

// Unreferenced textures stay cached until the cache holds this many bytes.
inline constexpr DWORD kTextPoolTrimBytes = 0x300000;

class CTextureTextPool {
 public:
  static CTextureTextPool* GetInstance();
  virtual ~CTextureTextPool();

  // Virtual so that tests can lay text out with glyphs of known sizes.
  virtual CTextureText* CreateTexture(const std::string& text, const Graphics2D::CFont& font, int effect,
                                      int quality, D3DCOLOR color, D3DCOLOR effectColor, int effectAlpha,
                                      int offsetX, int offsetY);
  virtual void ReleaseTexture(CTextureText* texture);

  // For tests: the entries, least recently requested first, and the cached bytes.
  const std::list<TEXT_POOL_ENTRY*>& GetEntries() const { return m_TextureList; }
  DWORD GetPoolSize() const { return m_PoolSize; }
  bool IsKeepingUnused() const { return m_KeepUnusedTexture; }

  // The process uses the one instance of GetInstance; tests build pools of their own. Whether
  // unreferenced textures are kept is fixed here, from the card of the calling thread's window.
  CTextureTextPool();

 private:
  void _ReleaseUnused();
  void _ReleaseAllTexture();
  void _Delete(std::list<TEXT_POOL_ENTRY*>::iterator entry);

  std::list<TEXT_POOL_ENTRY*> m_TextureList;
  DWORD m_PoolSize = 0;
  bool m_KeepUnusedTexture = false;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
