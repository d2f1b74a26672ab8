// The vector loops of the fast paths, one set per instruction set (SSE2 always, AVX2 when the
// processor has it), chosen once per draw. Each gives the reference rasterizer's bits.
#pragma once

#include <cstdint>

namespace vost::d3d8 {

// The channel operations of pixel shader instructions run over whole spans (see ChannelSpan).
enum class ChannelOp { kMov, kAdd, kSub, kMul, kMad, kLrp, kCmp };

struct SpanKernels {
  int pixelsPerStep;
  // Bilinear samples of an affine span: texel positions (1/256 texel, as SnapTexelPosition) are
  // the high words of u + i * du and v + i * dv. Samples whole steps while all four texels of
  // every pixel lie inside the texture and returns how many pixels it did (none past `count`).
  // `alphaOr` (0, or 0xFF000000 for a format without alpha) is or-ed into every texel.
  int (*bilinearInside)(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, int64_t u,
                        int64_t v, int64_t du, int64_t dv, int count, uint32_t* out);
  // The same bilinear samples at listed texel positions (x[i], y[i]).
  int (*bilinearListed)(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, const int32_t* x,
                        const int32_t* y, int count, uint32_t* out);
  // Bilinear samples between the texel rows `upper` and `lower` at weight `fy` (1/256) of the
  // lower: pixel i mixes columns first[i] and first[i] + 1, both inside, at weight[i] of the
  // second. Samples whole steps and returns how many pixels it did (none past `count`).
  int (*bilinearColumns)(const uint32_t* upper, const uint32_t* lower, const int32_t* first, const uint8_t* weight,
                         uint32_t fy, uint32_t alphaOr, uint32_t* out, int count);
  // Nearest samples (point filtering) at listed texel positions, the same way.
  int (*pointListed)(const uint32_t* texels, int width, int height, int pitch, uint32_t alphaOr, const int32_t* x,
                     const int32_t* y, int count, uint32_t* out);
  // Texel positions as TexelPositionOf gives them for coordinates rounded to float first (a pixel
  // shader's texture coordinates): u of pixel p at coordinates[p * stride], v after it.
  void (*texelPositions)(const double* coordinates, int stride, int width, int height, int count, int32_t* x,
                         int32_t* y);
  // The same positions for the coordinates `interpolate` gives at pixels left .. left + count - 1 of
  // one row, computed here: `planes` holds base, dx and dy of u, then of v; `w` those of the 1/w
  // plane, null when the triangle is affine; `x0` the plane's origin column, `oy` the row's
  // offset from its origin row.
  void (*rowTexelPositions)(const double* planes, const double* w, double x0, double oy, int left, int width,
                            int height, int count, int32_t* x, int32_t* y);
  // Interpolated attributes: out[k] = (base[k] + dx[k] * ox + dy[k] * oy) * inverseW for k < count,
  // the steps of TriangleSetup::Attribute in its order.
  void (*interpolate)(const double* base, const double* dx, const double* dy, int count, double ox, double oy,
                      double inverseW, double* out);
  // out[k] = clamp(op(a[k], b[k], c[k]) * scale, low, high) over `floats` floats, saturated to
  // [0, 1] first when asked: the single-precision steps of the shader interpreter in its order
  // (lrp is a * b + (1 - a) * c, cmp picks b where a >= 0). Only the channels of the write
  // `mask` (bit i: channel i of every four floats) are written. `out` may be one of the sources.
  // Bit i of `repeated`: source i is four floats standing for every pixel (a constant register).
  void (*channels)(ChannelOp op, const float* a, const float* b, const float* c, unsigned repeated, int floats,
                   float scale, bool saturate, float low, float high, unsigned mask, float* out);
  // A8R8G8B8 texels as the shader registers hold them: (r, g, b, a), each byte / 255 in single
  // precision, four floats a texel.
  void (*texelsToFloats)(const uint32_t* argb, int count, float* out);
  // Source-alpha / inverse-source-alpha / add blending of `colors` into `destination`, every
  // channel written, then `alphaOr`: BlendPixel's result for that state.
  void (*sourceOver)(const uint32_t* colors, uint32_t diffuse, uint32_t alphaOr, uint32_t* destination, int count);
  // The same for texels modulated by a constant diffuse first (the texture-times-diffuse stage).
  void (*modulatedSourceOver)(const uint32_t* texels, uint32_t diffuse, uint32_t alphaOr, uint32_t* destination,
                              int count);
  // The same for texels taken as opaque, whatever their alpha bytes hold, times a constant diffuse:
  // every pixel's alpha is the diffuse's.
  void (*opaqueSourceOver)(const uint32_t* texels, uint32_t diffuse, uint32_t alphaOr, uint32_t* destination,
                           int count);
  // The same with the destination's pixels read from `under` and the results written to `out`
  // (`under` left as it was): a frame's last blend done on its way to the front buffer.
  void (*opaqueSourceOverCopy)(const uint32_t* texels, uint32_t diffuse, uint32_t alphaOr, const uint32_t* under,
                               uint32_t* out, int count);
  // The same for one colour over the whole span (an untextured fill).
  void (*constantSourceOver)(uint32_t color, uint32_t alphaOr, uint32_t* destination, int count);
  // MixAcross of each texel with the one after it at weight `fx`, both made opaque by `alphaOr`
  // first: a picture shifted by part of a pixel across, on a texel row. Reads texels[count].
  void (*mixAcross)(const uint32_t* texels, uint32_t fx, uint32_t alphaOr, uint32_t* out, int count);
  // Pixels copied with the bits of `alphaOr` set: texels made opaque, a frame's rows on their way
  // to the front buffer.
  void (*opaqueCopy)(const uint32_t* pixels, uint32_t alphaOr, uint32_t* out, int count);
};

const SpanKernels& Sse2SpanKernels();
const SpanKernels& Avx2SpanKernels();
inline const SpanKernels& SpanKernelsFor(bool avx2) { return avx2 ? Avx2SpanKernels() : Sse2SpanKernels(); }

}  // namespace vost::d3d8
