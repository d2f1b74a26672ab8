/*
 * Text is drawn onto a text surface, copied into a tiled picture and remembered with its settings,
 * so the same drawing can be repeated after a device reset or a Reload. Font and effect settings
 * must be in place before SetText, which is where the pixels are made; _Render replays it. The
 * pool returns an existing texture when all settings match, otherwise makes one, and drops
 * unreferenced entries, least recently requested first, once the cached bytes reach the limit.
 */
#include "sdk/graphics3d/TextureText.h"

#include "sdk/graphics2d/font/TextSurface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CTextureText::~CTextureText() { Release(); }

void CTextureText::Release() {
  CD3DDeviceScopedLock deviceLock;
  CRestore3DResourceManager::UnregisterListed(this);
  m_Texture.Release();
  m_Text.clear();
  m_TextOrigin = POINT{0, 0};
  m_RestorePending = false;
  m_Unloaded = false;
}

bool CTextureText::SetText(const std::string& text, int effect, int quality, D3DFORMAT format, D3DPOOL pool) {
  CD3DDeviceScopedLock deviceLock;
  Release();
  m_Texture.SetManaged(false);
  Graphics2D::CTextSurface surface;
  surface.m_Font = m_Font;
  surface.SetEffectOffset(m_EffectOffset.x, m_EffectOffset.y);
  surface.SetEffectAlpha(m_EffectAlpha);
  surface.SetEffectColor(m_EffectColor);
  if (!surface.DrawText(text, effect, quality, D3DFMT_X8R8G8B8, false)) {
    Release();
    return false;
  }
  const SIZE size = surface.GetSize();
  if (!m_Texture.Create(size.cx, size.cy, format, pool, false) ||
      !m_Texture.CopyFromSurface(&surface, 0, 0, 0, 0, size.cx, size.cy)) {
    Release();
    return false;
  }
  m_Text = text;
  m_Effect = effect;
  m_Quality = quality;
  m_Format = format;
  m_Pool = pool;
  const SIZE origin = surface.GetTextOrigin();
  m_TextOrigin = POINT{origin.cx, origin.cy};
  _RegisterRestore();
  return true;
}

bool CTextureText::_Render() {
  // The copy is needed: SetText takes its text by reference and releases the picture first, which
  // clears m_Text.
  const std::string text = m_Text;
  return SetText(text, m_Effect, m_Quality, m_Format, m_Pool);
}

void CTextureText::OnLostDevice() {
  // An unloaded picture has no tiles to lose and waits for Reload, so it isn't marked for the
  // reset.
  if (!IsCreated() || m_Unloaded) return;
  m_RestorePending = true;
  m_Texture.Release();
}

void CTextureText::OnResetDevice() {
  if (!m_RestorePending || m_Unloaded) return;
  _Render();
}

void CTextureText::Unload() {
  CD3DDeviceScopedLock deviceLock;
  if (!IsCreated()) return;
  m_Unloaded = true;
  // Only the tiles go; this object's own Release would also wipe the text that Reload draws from.
  m_Texture.Release();
}

void CTextureText::Reload() {
  CD3DDeviceScopedLock deviceLock;
  if (!m_Unloaded) return;
  _Render();
  m_Unloaded = false;
}

CTextureTextPool* CTextureTextPool::GetInstance() { return Thread::StaticInstance<CTextureTextPool>::Get(); }

CTextureTextPool::CTextureTextPool() {
  CD3DDeviceCaps* caps = CD3DDeviceReference::GetDeviceCaps();
  m_KeepUnusedTexture = caps && caps->m_TextureVideoMemory >= kTextureMemory65MiB;
}

// Deletes the textures whatever their counts, so no pointer from CreateTexture may be used after
// the pool is gone.
CTextureTextPool::~CTextureTextPool() { _ReleaseAllTexture(); }

CTextureText* CTextureTextPool::CreateTexture(const std::string& text, const Graphics2D::CFont& font, int effect,
                                              int quality, D3DCOLOR color, D3DCOLOR effectColor, int effectAlpha,
                                              int offsetX, int offsetY) {
  for (auto entry = m_TextureList.begin(); entry != m_TextureList.end(); ++entry) {
    CTextureText* t = (*entry)->texture;
    const POINT offset = t->GetEffectOffset();
    // The colour is part of the match although SetText doesn't pass it to the surface: the same
    // text in two colours takes two entries.
    if (t->GetText() == text && t->m_Font == font && t->GetEffect() == effect && t->GetQuality() == quality &&
        t->GetFormat() == D3DFMT_A8R8G8B8 && t->GetPool() == D3DPOOL_MANAGED && t->GetColor() == color &&
        offset.x == offsetX && offset.y == offsetY && t->GetEffectColor() == effectColor &&
        t->GetEffectAlpha() == effectAlpha) {
      ++(*entry)->refCount;
      // Most recently requested at the end.
      m_TextureList.splice(m_TextureList.end(), m_TextureList, entry);
      return t;
    }
  }
  auto* texture = new CTextureText;
  texture->m_Font = font;
  texture->SetColor(color);
  texture->SetEffectOffset(offsetX, offsetY);
  texture->SetEffectColor(effectColor);
  texture->SetEffectAlpha(effectAlpha);
  if (!texture->SetText(text, effect, quality, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) {
    delete texture;
    return nullptr;
  }
  const SIZE size = texture->GetTextureSize();
  // Four bytes per texel of A8R8G8B8: a 512 by 512 texture counts as 1048576 bytes.
  auto* entry = new TEXT_POOL_ENTRY{texture, 1, DWORD(size.cx) * DWORD(size.cy) * 4};
  m_PoolSize += entry->size;
  m_TextureList.push_back(entry);
  // The new entry already has a count of 1, so this trim can't delete the texture about to be
  // returned.
  _ReleaseUnused();
  return texture;
}

void CTextureTextPool::_Delete(std::list<TEXT_POOL_ENTRY*>::iterator entry) {
  m_PoolSize -= (*entry)->size;
  delete (*entry)->texture;
  delete *entry;
  m_TextureList.erase(entry);
}

void CTextureTextPool::ReleaseTexture(CTextureText* texture) {
  for (auto entry = m_TextureList.begin(); entry != m_TextureList.end();) {
    // Taken before a possible _Delete, which erases the entry and invalidates its iterator.
    auto next = std::next(entry);
    if ((*entry)->texture == texture && --(*entry)->refCount < 0) {
      if (m_KeepUnusedTexture)
        (*entry)->refCount = 0;
      else
        _Delete(entry);
    }
    entry = next;
  }
}

void CTextureTextPool::_ReleaseUnused() {
  if (m_PoolSize < kTextPoolTrimBytes) return;
  // Stops as soon as the total is below the limit: with three entries of 1048576 bytes the total
  // is exactly 0x300000, and deleting one unreferenced entry is enough. Entries still in use are
  // passed over, so the total can stay above the limit.
  for (auto entry = m_TextureList.begin(); entry != m_TextureList.end() && m_PoolSize >= kTextPoolTrimBytes;) {
    auto next = std::next(entry);
    if ((*entry)->refCount <= 0) _Delete(entry);
    entry = next;
  }
}

void CTextureTextPool::_ReleaseAllTexture() {
  while (!m_TextureList.empty()) _Delete(m_TextureList.begin());
  m_PoolSize = 0;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
