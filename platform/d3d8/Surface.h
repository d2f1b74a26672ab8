// Surfaces: image surfaces, render targets, the back buffer and the levels of textures.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/FrameDigest.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/ResourceOwner.h"

namespace vost::d3d8 {

class Texture;

// The pixels of a surface in its own format, with a 32-bit copy for the sampler when the
// format is not 32-bit. New pixels read as zero; the zeroing waits for the first access (on any
// thread), so that a caller about to overwrite every byte can spare it (Discard): a picture
// converted into a fresh texture writes its memory once instead of twice. Pixels filled before the
// buffer exists are taken as they are (`filled`, of PitchFor's pitch and the height's rows).
// Every change of the pixels gives the buffer a new version, unique among all buffers of the
// process: a version names one content, which lets the device recognise a frame it drew before.
class PixelBuffer {
 public:
  PixelBuffer(const PixelFormat& format, UINT width, UINT height, std::unique_ptr<BYTE[]> filled = nullptr);
  static int PitchFor(const PixelFormat& format, UINT width) {
    return int((width * UINT(format.bytesPerPixel) + 3) & ~3u);
  }
  const PixelFormat& Format() const { return *m_Format; }
  UINT Width() const { return m_Width; }
  UINT Height() const { return m_Height; }
  int Pitch() const { return m_Pitch; }
  BYTE* Row(UINT y) { return Bytes() + size_t(y) * size_t(m_Pitch); }
  const BYTE* Row(UINT y) const { return Bytes() + size_t(y) * size_t(m_Pitch); }
  void Changed();
  uint64_t Version() const { return m_Version.load(std::memory_order_relaxed); }
  // The caller writes every byte before anything reads one: a zeroing not yet done is dropped.
  void Discard();
  TexelView Texels();
  // Whether `texels` are those Texels() gives, for a draw that reads them.
  bool GivesTexels(const uint32_t* texels) const {
    return texels == (m_Format->IsArgb32() ? reinterpret_cast<const uint32_t*>(m_Bytes.get()) : m_Decoded.data());
  }
  // The texels' opaque part: the largest top-left rectangle of rows whose texels all have alpha
  // 255 as far as the first clear one, worked out once a version (width, height; 0 when texel
  // (0, 0) is not opaque). Asked under the device's lock.
  std::pair<int, int> OpaqueExtent();
  // The opaque part of the pixels as they are, worked out where they were filled: OpaqueExtent
  // gives it until they change.
  void KeepOpaqueExtent(std::pair<int, int> extent);
  // OpaqueExtent's answer for 32-bit texels with alpha.
  static std::pair<int, int> OpaqueExtentOf(const uint32_t* texels, int pitch, int width, int height);
  // Only for 32-bit formats.
  TargetView Target();

 private:
  BYTE* Bytes() const {
    if (m_ZeroPending.load(std::memory_order_acquire)) ZeroOnce();
    return m_Bytes.get();
  }
  void ZeroOnce() const;

  const PixelFormat* m_Format;
  UINT m_Width, m_Height;
  int m_Pitch;
  std::unique_ptr<BYTE[]> m_Bytes;
  mutable std::atomic<bool> m_ZeroPending{true};
  mutable std::mutex m_ZeroMutex;
  std::vector<uint32_t> m_Decoded;
  bool m_DecodedValid = false;
  std::atomic<uint64_t> m_Version;
  uint64_t m_OpaqueVersion = 0;  // the version OpaqueExtent last looked at (versions start at 1)
  std::pair<int, int> m_OpaqueExtent;
};

class Surface final : public com::ComObject<com::Implements<IDirect3DSurface8>> {
 public:
  // `container` non-null for a texture level: references go to the texture.
  // `filled`: the pixels, filled before the surface was made (see PixelBuffer), or null.
  Surface(ResourceOwner* owner, Texture* container, const PixelFormat& format, UINT width, UINT height, DWORD usage,
          D3DPOOL pool, bool lockable, bool tracked, std::unique_ptr<BYTE[]> filled = nullptr);

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  PixelBuffer& Pixels() { return m_Pixels; }
  const D3DSURFACE_DESC& Desc() const { return m_Desc; }
  bool IsRenderTarget() const { return (m_Desc.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  void DeleteWithContainer();
  // The device's record of its last drawing into this render target, under the device's lock.
  KeptDrawing& Kept() { return m_Kept; }

 private:
  ~Surface() override;
  ResourceOwner* m_Owner;
  // Only a surface of its own holds its device; a texture's levels hold it through the texture,
  // and the device's own buffers would keep it alive forever.
  com::ComPtr<IDirect3DDevice8> m_DeviceReference;
  Texture* m_Container;
  PixelBuffer m_Pixels;
  D3DSURFACE_DESC m_Desc;
  bool m_Lockable;
  bool m_Tracked;
  bool m_Locked = false;
  KeptDrawing m_Kept;
};

// The implementation behind an IDirect3DSurface8 of this layer (null for foreign objects).
Surface* AsSurface(IDirect3DSurface8* surface);

}  // namespace vost::d3d8

struct VostD3D8Texels {
  const vost::d3d8::PixelFormat* format;
  UINT width, height;
  std::unique_ptr<BYTE[]> bytes;
  std::optional<std::pair<int, int>> opaqueExtent;  // told by VostD3D8TexelsFilled
};
