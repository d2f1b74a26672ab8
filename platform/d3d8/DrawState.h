// Everything the pixel pipeline needs to draw, captured when a draw is recorded so that
// later state changes do not affect it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/d3d8/D3D8Types.h"

namespace vost::d3d8 {

class ShaderProgram;

// 32-bit texels the sampler reads; `alphaOr` makes formats without alpha opaque.
struct TexelView {
  const uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in texels
  uint32_t alphaOr = 0;
  // Texels [0, opaqueWidth) x [0, opaqueHeight) have alpha 255, told by the texture where a draw
  // may hide what lies under it (a picture's tile: the picture's part, not the clear rest).
  int opaqueWidth = 0, opaqueHeight = 0;
  bool Valid() const { return texels != nullptr; }
  bool AllOpaque() const { return (alphaOr >> 24) == 0xFFu || (opaqueWidth >= width && opaqueHeight >= height); }
  // Whether texel columns [x0, x1] and rows [y0, y1] are all opaque.
  bool OpaqueOver(int x0, int x1, int y0, int y1) const {
    if ((alphaOr >> 24) == 0xFFu) return true;
    return x0 >= 0 && y0 >= 0 && x1 < opaqueWidth && y1 < opaqueHeight;
  }
  uint32_t At(int x, int y) const { return texels[size_t(y) * size_t(pitch) + size_t(x)] | alphaOr; }
};

struct TargetView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels
  uint32_t alphaOr = 0;
  uint32_t* Row(int y) const { return pixels + size_t(y) * size_t(pitch); }
};

struct StageState {
  DWORD colorOp = D3DTOP_DISABLE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_DISABLE, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  DWORD magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT;
  DWORD texCoordIndex = 0;
  TexelView texture;
  bool Linear() const { return magFilter >= D3DTEXF_LINEAR || minFilter >= D3DTEXF_LINEAR; }
};

constexpr int kMaxStages = 8;
constexpr int kMaxTexCoords = 4;
constexpr int kPixelShaderConstants = 8;

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

struct DrawState {
  TargetView target;
  PixelRect scissor;  // the viewport, inside the target
  std::array<StageState, kMaxStages> stages;
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS;
  uint32_t alphaRef = 0;
  bool blend = false;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
  DWORD colorWriteMask = D3DCOLORWRITEENABLE_ALL;
  DWORD cullMode = D3DCULL_CCW;
  uint32_t textureFactor = 0xFFFFFFFFu;
  std::shared_ptr<const ShaderProgram> pixelShader;
  std::array<std::array<float, 4>, kPixelShaderConstants> pixelConstants{};
  int texCoordSets = 0;
  bool useAvx2 = false;  // the fast paths' vector loops: AVX2 rather than SSE2
};

}  // namespace vost::d3d8
