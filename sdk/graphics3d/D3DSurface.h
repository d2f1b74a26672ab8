// One Direct3D surface presented as a 2D surface, so that the pixel converters and the blit
// kernels read and write Direct3D memory like any other: staging copies in system memory, the
// back buffer, render targets and texture levels handed over, and the rectangle copies between
// them through the device.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class ID3DTexture;

// The placeholder format of surfaces and pool textures that take the back buffer's format.
inline constexpr D3DFORMAT kDisplayFormat = D3DFORMAT(Graphics2D::PixelFormatCode_Display);

// Bits per pixel of a format code; 0 for codes it does not know (103, the display-format
// placeholder, included).
int GetD3DFormatBitCount(D3DFORMAT format);

class CD3DSurface : public CD3DDeviceReference, public Graphics2D::ISurface {
 public:
  CD3DSurface();
  ~CD3DSurface() override;
  virtual bool IsLocked();

  void Release() override;
  bool IsCreated() override { return m_D3DSurface != nullptr; }
  bool IsColorKey() override { return false; }
  bool HasAlphaPlane() override { return false; }
  SIZE GetSize() override;
  Graphics2D::SurfaceFormat GetFormat() override;
  HBITMAP GetBitmap() override { return nullptr; }
  int GetSurfaceKind() override { return Graphics2D::SurfaceKind_CD3DSurface; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override { return static_cast<BYTE*>(m_LockedRect.pBits); }
  BYTE* GetAlphaBits() override { return nullptr; }
  LONG GetPitch() override { return m_LockedRect.Pitch; }
  LONG GetAlphaPitch() override { return 0; }
  bool Restore() override { return false; }

  // An image surface in system memory; 103 is the back buffer's format; a refused 32-bit
  // format falls back to A4R4G4B4.
  bool Create(D3DFORMAT format, int width, int height);
  bool CreateDepthStencil(D3DFORMAT format, int width, int height);
  // Takes over the caller's reference.
  bool Attach(IDirect3DSurface8* surface);
  bool CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, bool colorKey);
  bool CreateAlphaFromImage(Graphics2D::IImageFile* image, D3DFORMAT format);
  D3DSURFACE_DESC* GetDesc(D3DSURFACE_DESC* desc);

  IDirect3DSurface8* m_D3DSurface;
  D3DLOCKED_RECT m_LockedRect;

 private:
  bool _CreateFor(Graphics2D::IImageFile* image, D3DFORMAT format);
};

// The whole image (rows stored bottom-up) converted into locked pixels of `format`: with the
// colour key (key-coloured pixels transparent) or the image's alpha plane, or, for an alpha
// image, into the alpha channel alone. An image of an unknown bit count leaves them as they were.
void ConvertImageInto(BYTE* bits, LONG pitch, D3DFORMAT format, Graphics2D::IImageFile* image, bool colorKey,
                      DWORD key, bool alphaOnly);
// The same for the part `part` of the image (top-down coordinates); `bits` is where its top-left
// pixel goes. Only an image of a known bit count can be cut so (CanConvertImagePart).
void ConvertImagePartInto(BYTE* bits, LONG pitch, D3DFORMAT format, Graphics2D::IImageFile* image, const RECT& part,
                          bool colorKey, DWORD key, bool alphaOnly);
bool CanConvertImagePart(Graphics2D::IImageFile* image);

bool CopyD3DSurface(int dstX, int dstY, int srcX, int srcY, int width, int height, CD3DSurface* source,
                    CD3DSurface* destination);
bool CopyD3DTextureToD3DSurface(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                CD3DSurface* destination, ID3DTexture* source);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
