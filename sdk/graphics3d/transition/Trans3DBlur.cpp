#include "sdk/graphics3d/transition/Trans3DBlur.h"

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/GaussianBlur.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// The Gaussian passes need four blend stages and pixel shaders, and read a picture's one texture.
bool CanBlur(CD3DDevice* device, ITexture* oldImage, ITexture* newImage) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  return caps && caps->m_Caps.MaxTextureBlendStages >= 4 && caps->IsPixelShaderVersion(0) && IsOneTile(oldImage) &&
         IsOneTile(newImage);
}

// Up to 24 texels of the quarter-size copy (about 96 screen pixels).
double Sigma(int amount) { return amount * 24 / 1024.0; }

// The pooled pair of quarter-size scratch textures, given back when the frame ends.
class ScratchPair {
 public:
  ScratchPair(CD3DDevice* device, SIZE size)
      : m_Device(device), m_A(device->CreatePoolTexture(D3DFMT_A8R8G8B8, size.cx, size.cy)),
        m_B(device->CreatePoolTexture(D3DFMT_A8R8G8B8, size.cx, size.cy)) {}
  ~ScratchPair() {
    if (m_A) m_Device->ReleasePoolTexture(m_A);
    if (m_B) m_Device->ReleasePoolTexture(m_B);
  }
  ScratchPair(const ScratchPair&) = delete;
  ScratchPair& operator=(const ScratchPair&) = delete;
  bool Held() const { return m_A && m_B; }
  CD3DTexture* A() { return m_A; }
  CD3DTexture* B() { return m_B; }

 private:
  CD3DDevice* m_Device;
  CD3DTexture* m_A;
  CD3DTexture* m_B;
};

// The render target, depth surface and viewport the frame draws to.
struct ScreenTarget {
  explicit ScreenTarget(CD3DDevice* device) {
    target.Attach(device->GetRenderTargetSurface());
    depth.Attach(device->GetRenderZBufferSurface());
    device->GetViewport(&viewport);
  }
  void Restore(CD3DDevice* device) {
    device->SetRenderTargetAndZBuffer(&target, &depth);
    device->SetViewport(&viewport);
  }
  CD3DSurface target, depth;
  CD3DViewport viewport;
};

// Reduces `picture` into B, blurs it and draws the result enlarged over the screen.
void BlurOnePicture(CD3DDevice* device, ITexture* picture, ScratchPair& scratch, ScreenTarget& screen, SIZE full,
                    SIZE quarter, SqueezeAxes axes, double sigma, D3DCOLOR color) {
  CD3DViewport quarterViewport;
  quarterViewport.Width = DWORD(quarter.cx);
  quarterViewport.Height = DWORD(quarter.cy);
  device->SetRenderTargetTexture(scratch.B());
  device->SetViewport(&quarterViewport);
  device->EnableZBuffer(false, false);
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  picture->DrawRect(RectOfSize(quarter), RectOfSize(full), kOpaqueWhite);
  screen.Restore(device);
  CD3DTexture* result = scratch.A();
  switch (axes) {
    case SqueezeAxes::kWidth: GaussianBlurHorizontal(device, scratch.A(), scratch.B(), sigma); break;
    case SqueezeAxes::kHeight: GaussianBlurVertical(device, scratch.A(), scratch.B(), sigma); break;
    case SqueezeAxes::kBoth:
      GaussianBlurHorizontal(device, scratch.A(), scratch.B(), sigma);
      GaussianBlurVertical(device, scratch.B(), scratch.A(), sigma);
      result = scratch.B();
      break;
  }
  result->DrawRect(RectOfSize(full), RectOfSize(quarter), color);
}

bool DrawBlurred(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes) {
  const SIZE screenSize = device->GetScreenSize();
  const SIZE quarter{screenSize.cx / 4, screenSize.cy / 4};
  // The column blur leaves the depth settings as it found them; the others leave them off.
  const bool keepsDepth = axes == SqueezeAxes::kHeight;
  const bool zEnable = keepsDepth && device->IsZBuffer(), zWrite = keepsDepth && device->IsZBufferWrite();
  ScratchPair scratch(device, quarter);
  // The captured pictures may fill the pool's budget on a card of little memory: without room
  // to blur the pictures cross-fade plainly.
  if (!scratch.Held()) return DrawCrossFade(oldImage, newImage, level);
  ScreenTarget screen(device);
  BlurOnePicture(device, oldImage, scratch, screen, screenSize, quarter, axes, Sigma(level), kOpaqueWhite);
  BlurOnePicture(device, newImage, scratch, screen, screenSize, quarter, axes, Sigma(1024 - level),
                 FadeInColor(level));
  if (keepsDepth) device->EnableZBuffer(zEnable, zWrite);
  return true;
}

// Squeezing along the blur's axes and stretching back with linear filtering smears the pictures.
bool DrawStretched(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes) {
  const SIZE size = newImage->GetSize();
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  const SIZE oldSqueezed = SqueezedSize(size, SqueezeFactor(level >> 3), axes);
  const SIZE newSqueezed = SqueezedSize(size, SqueezeFactor((1024 - level) >> 3), axes);
  SqueezeAndCrossFade(oldImage, newImage, &target, size, oldSqueezed, newSqueezed, FadeInColor(level));
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  return true;
}

}  // namespace

bool DrawBlur(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes) {
  if (!device || !oldImage || !newImage) return false;
  if (auto ends = BothPictureEnds(oldImage, newImage, level)) return *ends;
  return CanBlur(device, oldImage, newImage) ? DrawBlurred(device, oldImage, newImage, level, axes)
                                             : DrawStretched(device, oldImage, newImage, level, axes);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
