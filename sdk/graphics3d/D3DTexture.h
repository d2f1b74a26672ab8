// The interface of a Direct3D texture as a surface: one texture level that the software kernels
// can lock, that the device can draw from and render into, and that rebuilds itself after a
// device loss.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics2d/Surface.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DSurface;

class ID3DTexture : public Graphics2D::ISurface {
 public:
  // A texture's alpha lives in its pixel format: it has no colour key, no separate alpha plane
  // and no GDI side.
  bool IsColorKey() override { return false; }
  bool HasAlphaPlane() override { return false; }
  HBITMAP GetBitmap() override { return nullptr; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  BYTE* GetAlphaBits() override { return nullptr; }
  LONG GetAlphaPitch() override { return 0; }
  ~ID3DTexture() override = default;

  // Level 0 as allocated (powers of two).
  virtual SIZE GetTextureSize() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual bool IsRenderTarget() = 0;
  // No reference is added.
  virtual IDirect3DTexture8* GetD3DTexture() = 0;
  virtual bool IsLocked() = 0;
  virtual bool BeginSurface() = 0;
  virtual bool EndSurface() = 0;
  virtual bool IsBeginSurface() = 0;
  // The level-0 surface; it holds the level only between BeginSurface and EndSurface.
  virtual CD3DSurface* GetD3DSurface() = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
  virtual void OnDestroyDevice() = 0;
  virtual void Unload() = 0;
  virtual void Reload() = 0;
  virtual bool CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) = 0;
  virtual bool CopyFromD3DTexture(ID3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) = 0;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
