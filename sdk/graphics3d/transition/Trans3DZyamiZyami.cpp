#include "sdk/graphics3d/transition/Trans3DZyamiZyami.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"
#include "sdk/graphics3d/transition/TransBltSurface.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Position and both coordinate sets through.
constexpr char kZyamiZyamiVertexShader[] =
    "vs.1.0\t\t\t\t\t\nmov\toPos, v0\t\t\nmov\toT0 , v1\t\t\nmov\toT1 , v2\t\t\n\n";
// The picture coordinate plus c0 times the signed noise texel, clamped to 0..c1 - c3, then the
// picture read there.
constexpr char kZyamiZyamiPixelShader[] =
    "ps.1.4\t\t\t\t\t\t\t\t\t\ntexcrd\t\tr0.rgb , t0.xyz\t\t\t\t\ntexld\t\tr1 , t1\t\t\t\t\t\t\n"
    "mad\t\tr1.rgb , c0 , r1_bx2 , r0\t\nsub\t\tr0.rgb , c1 , r1\t\t\t\nsub\t\tr2.rgb , c1 , c3\t\t\t\n"
    "cmp\t\tr1.rgb , r0 , r1 , r2\t\t\ncmp\t\tr1.rgb , r1 , r1 , c2\t\t\nphase\t\t\t\t\t\t\t\t\t\n"
    "texld\t\tr0 , r1\t\t\t\t\t\t\n\n";
static_assert(sizeof(kZyamiZyamiVertexShader) - 1 == 58 && sizeof(kZyamiZyamiPixelShader) - 1 == 242);
constexpr DWORD kNoiseVertexDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0x40010002, 0xFFFFFFFF};
constexpr DWORD kQuadFvf = D3DFVF_XYZ | D3DFVF_TEX2;
constexpr int kNoiseRows = 256;

struct NoiseVertex {
  float x, y, z, u0, v0, u1, v1;
};
static_assert(sizeof(NoiseVertex) == 28);

bool CanShade(CD3DDevice* device, ITexture* oldImage) {
  CD3DDeviceCaps* caps = device->GetDeviceCaps();
  return caps && caps->m_Caps.MaxTextureBlendStages >= 2 && caps->IsPixelShaderVersion(4) && IsOneTile(oldImage);
}

DWORD NoiseTexel(int displacement, NoiseAxis axis) {
  const DWORD value = DWORD(128 + displacement);
  return axis == NoiseAxis::kRows ? 0x80008080 | value << 16 : 0x80800080 | value << 8;
}

// The noise of the frame written into its 32-bit texture.
bool FillNoiseTexture(CD3DTexture* noise, int amplitude, NoiseAxis axis, Math::CRandom& random) {
  if (!noise->Lock()) return false;
  BYTE* bits = noise->GetBits();
  const int length = noise->GetSize().cx;
  for (int y = 0; y < kNoiseRows; ++y)
    WriteNoiseRow(reinterpret_cast<DWORD*>(bits + ptrdiff_t(y) * noise->GetPitch()), length, amplitude, axis, random);
  noise->Unlock();
  return true;
}

// The screen quad as a strip: bottom-left, top-left, bottom-right, top-right.
void FillQuad(NoiseVertex (&quad)[4], ITexture* picture, CD3DTexture* noise, NoiseAxis axis) {
  const SIZE size = picture->GetSize(), textureSize = picture->GetTextureSize();
  const float tw = float(textureSize.cx), th = float(textureSize.cy);
  const float u = float(size.cx) / tw, v = float(size.cy) / th;
  const float un = float(noise->GetSize().cx) / float(noise->GetTextureSize().cx);
  if (axis == NoiseAxis::kRows) {
    // Noise row r serves screen rows r, r + 256, ...; noise column c screen column c.
    const float rows = float(size.cy) / kNoiseRows;
    quad[0] = {-1 - 1 / tw, -1 + 1 / th, 0, 0, v, 0, rows};
    quad[1] = {-1 - 1 / tw, 1 + 1 / th, 0, 0, 0, 0, 0};
    quad[2] = {1 - 1 / tw, -1 + 1 / th, 0, u, v, un, rows};
    quad[3] = {1 - 1 / tw, 1 + 1 / th, 0, u, 0, un, 0};
  } else {
    // Noise row r serves screen columns r, r + 256, ..., running down the column.
    const float columns = float(size.cx) / kNoiseRows;
    quad[0] = {-1, -1, 0, 0, v, un, 0};
    quad[1] = {-1, 1, 0, 0, 0, 0, 0};
    quad[2] = {1, -1, 0, u, v, un, columns};
    quad[3] = {1, 1, 0, u, 0, 0, columns};
  }
}

bool DrawShaded(CD3DDevice* device, ITexture* oldImage, ITexture* picture, int level, NoiseAxis axis,
                NoiseShading& shading) {
  CD3DTexture* noise = &shading.noise;
  NoiseVertex quad[4];
  FillQuad(quad, picture, noise, axis);
  CD3DVertexBuffer& buffer = shading.quad;
  if (!buffer.m_D3DVertexBuffer && !buffer.Create(D3DPOOL_DEFAULT, sizeof(NoiseVertex), kQuadFvf, 4, true, false))
    return false;
  if (!buffer.Lock()) return false;
  std::memcpy(buffer.m_LockedData, quad, sizeof quad);
  buffer.Unlock();

  // Past the middle the rows clamp at the picture's edges instead of wrapping round.
  const D3DTEXTUREADDRESS pictureAddress =
      axis == NoiseAxis::kRows && level >= 512 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  device->SetTextureAddressMode(0, pictureAddress, pictureAddress);
  device->SetTextureAddressMode(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  device->SetTexture(0, picture->GetTexture(0, 0));
  device->SetTexture(1, noise);
  // Whole texels of both: a filter left linear by a blur would smear the picture and the noise.
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  device->SetTextureFilter(1, D3DTEXF_POINT, D3DTEXF_POINT);
  // Made again where a reset or another window's device took them; without them the quad draws
  // with whatever shaders the device has, as the effect always did.
  ShaderZyami& shader = shading.shader;
  shader.Ready();
  device->SetVertexShader(shader.m_VertexShader.GetShader());
  device->SetPixelShader(shader.m_PixelShader.GetShader());
  device->SetVertexBuffer(&buffer);

  const SIZE oldSize = oldImage->GetSize();
  DrawNoiseQuad(device, 100.0f / float(axis == NoiseAxis::kRows ? oldSize.cx : oldSize.cy), picture->GetSize(),
                picture->GetTextureSize());
  return true;
}

// The device's raster threads, lent to the software kernels.
class DeviceThreads final : public TransThreads {
 public:
  explicit DeviceThreads(CD3DDevice* device) : m_Device(device->GetDirect3DDevice()) {}
  int Count() const override { return m_Device ? int(VostD3D8RasterThreads(m_Device)) : 1; }
  void Run(int parts, const std::function<void(int)>& work) override {
    const std::function<void(int)>* job = &work;
    const auto runPart = [](void* context, UINT part) {
      (**static_cast<const std::function<void(int)>**>(context))(int(part));
    };
    VostD3D8RunParts(m_Device, UINT(parts), runPart, &job);
  }

 private:
  IDirect3DDevice8* m_Device;
};

// `count` copies of the pixel of `bytes` bytes at `pixel` side by side from `to` on: the first
// copied, then what is written doubled, so that a wide margin takes a few copies instead of one a
// pixel.
void RepeatPixel(BYTE* to, const BYTE* pixel, size_t bytes, int count) {
  const size_t total = bytes * size_t(count);
  if (total == 0) return;
  std::memcpy(to, pixel, bytes);
  for (size_t done = bytes; done < total; done *= 2) std::memcpy(to + done, to, std::min(done, total - done));
}

// The software way: a copy of the picture with its edges repeated past both ends of the noise's
// axis, torn whole by the kernels into the target, whose part over the picture is drawn.
// The runs reach at most half the noise range past a pixel, so the margin keeps every run that
// covers the picture inside the copy, and leaves the unwritten start of each line in the margin:
// every texel drawn is written, so the target is not cleared. Both buffers are kept at the largest
// margin's size: the margin changes with the level, and what lies past this frame's padded copy
// feeds only runs that start past the picture.
bool DrawTorn(CD3DDevice* device, ITexture* picture, int level, NoiseAxis axis, CTransScratch& scratch) {
  const SIZE size = picture->GetSize();
  const int kernelLevel = NoiseKernelLevel(level);
  const int margin = (1024 - kernelLevel) / 2 + 1;
  const bool rows = axis == NoiseAxis::kRows;
  const auto paddedBy = [&](int m) { return SIZE{size.cx + (rows ? 2 * m : 0), size.cy + (rows ? 0 : 2 * m)}; };
  const SIZE padded = paddedBy(margin), kept = paddedBy(kLargestTornMargin);
  const RECT tornRect{0, 0, padded.cx, padded.cy};
  if (!scratch.Ready(picture->GetFormat(), kept, picture->GetFormat(), kept) ||
      !scratch.ClearCopy(tornRect, picture->GetFormat()) || !CopyWithEdgeMargin(picture, scratch, size, margin, axis)) {
    return false;
  }
  const auto entry = rows ? &TransZyamiZyami1BltSurfaceRect : &TransZyamiZyami2BltSurfaceRect;
  DeviceThreads threads(device);
  const TransThreadsScope lent(&threads);
  if (!entry(&scratch.m_Copy, &scratch.m_Target, false, kernelLevel, 0, 0, tornRect, tornRect)) return false;
  const float left = rows ? float(margin) : 0.0f, top = rows ? 0.0f : float(margin);
  return scratch.m_Target.DrawSrc(0.0f, 0.0f, RECTF{left, top, left + float(size.cx), top + float(size.cy)},
                                  kOpaqueWhite);
}

}  // namespace

bool CopyWithEdgeMargin(ITexture* picture, CTransScratch& scratch, SIZE size, int margin, NoiseAxis axis) {
  const bool rows = axis == NoiseAxis::kRows;
  if (!CopyTextureToSurface(&scratch.m_Copy, picture, rows ? margin : 0, rows ? 0 : margin, 0, 0, size.cx, size.cy,
                            &scratch.m_Staging))
    return false;
  const int bytes = GetD3DFormatBitCount(D3DFORMAT(scratch.m_Copy.GetFormat())) / 8;
  Graphics2D::CSurfaceLocker lock(&scratch.m_Copy);
  if (bytes == 0 || !lock.IsLocked()) return false;
  BYTE* const bits = scratch.m_Copy.GetBits();
  const ptrdiff_t pitch = scratch.m_Copy.GetPitch();
  if (rows) {
    for (int y = 0; y < size.cy; ++y) {
      BYTE* const line = bits + y * pitch;
      RepeatPixel(line, line + ptrdiff_t(margin) * bytes, size_t(bytes), margin);
      RepeatPixel(line + ptrdiff_t(margin + size.cx) * bytes, line + ptrdiff_t(margin + size.cx - 1) * bytes,
                  size_t(bytes), margin);
    }
  } else {
    const size_t line = size_t(size.cx) * size_t(bytes);
    const auto repeatRow = [&](BYTE* to, const BYTE* edge) {
      for (int i = 0; i < margin; ++i) std::memcpy(to + i * pitch, edge, line);
    };
    repeatRow(bits, bits + margin * pitch);
    repeatRow(bits + (margin + size.cy) * pitch, bits + (margin + size.cy - 1) * pitch);
  }
  return true;
}

void DrawNoiseQuad(CD3DDevice* device, float scale, SIZE size, SIZE textureSize) {
  const float tw = float(textureSize.cx), th = float(textureSize.cy);
  const float constants[4][4] = {{scale, scale, scale, scale},
                                 {float(size.cx) / tw, float(size.cy) / th, 0, 0},
                                 {0, 0, 0, 0},
                                 {1 / tw, 1 / th, 0, 0}};
  device->SetPixelShaderConstant(constants, 4);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->DrawPrimitive();

  EndShaderPass(device, 2);
}

ShaderZyami::ShaderZyami()
    : CShaderPair(kZyamiZyamiVertexShader, sizeof(kZyamiZyamiVertexShader) - 1, kNoiseVertexDeclaration,
                  kZyamiZyamiPixelShader, sizeof(kZyamiZyamiPixelShader) - 1) {}

void WriteNoiseRow(DWORD* row, int length, int amplitude, NoiseAxis axis, Math::CRandom& random) {
  const auto draw = [&] { return int(random.GetRandomRange(DWORD(amplitude))); };
  int skip = draw();
  int i = 0;
  while (i < length) {
    const int n = axis == NoiseAxis::kRows ? draw() : draw() - amplitude / 2;
    if (n == 0) {
      row[i++] = kNeutralNoiseTexel;
      continue;
    }
    for (int j = n; j >= -n && i < length; --j) {
      if (skip > 0) --skip;
      else row[i++] = NoiseTexel(j, axis);
    }
  }
}

bool DrawNoise(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, NoiseAxis axis,
               NoiseShading& shading, CTransScratch& scratch, Math::CRandom& (*generator)()) {
  if (!device || !oldImage || !newImage) return false;
  if (auto ends = BothPictureEnds(oldImage, newImage, level)) return *ends;
  // The old picture torn more and more, then the new one settling.
  ITexture* picture = level < 512 ? oldImage : newImage;
  if (!CanShade(device, oldImage)) return DrawTorn(device, picture, level, axis, scratch);
  const SIZE size = picture->GetSize();
  const int length = axis == NoiseAxis::kRows ? size.cx : size.cy;
  CD3DTexture& noise = shading.noise;
  if ((!noise.IsCreated() || noise.GetSize().cx != length) &&
      !noise.Create(length, kNoiseRows, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
    return false;
  // The noise is written in 32-bit texels: a card that gave another format goes the software way.
  if (noise.GetFormat() != Graphics2D::PixelFormatCode_A8R8G8B8) return DrawTorn(device, picture, level, axis, scratch);
  const int largest = axis == NoiseAxis::kRows ? 127 : 100;
  if (!FillNoiseTexture(&noise, NoiseAmplitude(level, largest), axis, generator())) return false;
  return DrawShaded(device, oldImage, picture, level, axis, shading);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
