#include "platform/d3d8/FastPaths.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/Color8.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TextureStages.h"

namespace vost::d3d8 {
namespace {

bool SameVertex(const ScreenVertex& a, const ScreenVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Clockwise(const ScreenVertex* t) {
  const int64_t x0 = ToFixed(t[0].x), y0 = ToFixed(t[0].y);
  const int64_t area = (ToFixed(t[1].x) - x0) * (ToFixed(t[2].y) - y0) - (ToFixed(t[1].y) - y0) * (ToFixed(t[2].x) - x0);
  return area > 0;
}

bool Culled(DWORD cullMode, bool clockwise) {
  return (cullMode == D3DCULL_CCW && !clockwise) || (cullMode == D3DCULL_CW && clockwise);
}

// The rectangle's corners: [0] left-top, [1] right-top, [2] left-bottom, [3] right-bottom.
struct Quad {
  const ScreenVertex* corner[4];
};

bool FindQuad(const ScreenVertex* v, Quad* quad) {
  float xs[2] = {v[0].x, v[0].x}, ys[2] = {v[0].y, v[0].y};
  for (int i = 0; i < 6; ++i) {
    xs[0] = std::min(xs[0], v[i].x);
    xs[1] = std::max(xs[1], v[i].x);
    ys[0] = std::min(ys[0], v[i].y);
    ys[1] = std::max(ys[1], v[i].y);
  }
  if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
  int seenInA = 0, seenInB = 0;
  for (int i = 0; i < 4; ++i) quad->corner[i] = nullptr;
  for (int i = 0; i < 6; ++i) {
    if (v[i].x != xs[0] && v[i].x != xs[1]) return false;
    if (v[i].y != ys[0] && v[i].y != ys[1]) return false;
    const int index = (v[i].x == xs[1] ? 1 : 0) + (v[i].y == ys[1] ? 2 : 0);
    if (quad->corner[index] && !SameVertex(*quad->corner[index], v[i])) return false;
    quad->corner[index] = &v[i];
    (i < 3 ? seenInA : seenInB) |= 1 << index;
  }
  auto bits = [](int mask) { return __builtin_popcount(unsigned(mask)); };
  if (bits(seenInA) != 3 || bits(seenInB) != 3 || (seenInA | seenInB) != 15) return false;
  // The two shared corners must be opposite, or the triangles overlap.
  const int shared = seenInA & seenInB;
  return shared == (1 | 8) || shared == (2 | 4);
}

int SingleTextureStage(const DrawState& state, int enabledStages) {
  int found = -1;
  for (int i = 0; i < enabledStages; ++i) {
    if (!StageReadsTexture(state.stages[i])) continue;
    if (found >= 0) return -2;
    found = i;
  }
  return found;
}

struct Axis {  // texel lookups along one axis, one entry per pixel
  std::vector<int> first, second;
  std::vector<uint8_t> weight;  // of the second texel, in 1/256
  bool oneToOne = true;
  // One texel a pixel at one fraction; then the pixels [insideFirst, insideEnd) mix two texels
  // inside the texture (those before and after reach past its edges).
  bool steps = true;
  int insideFirst = 0, insideEnd = 0;
};

// Along an axis where the coordinate goes from c0 at pixel position p0 to c1 at p1: the texel
// position of the pixel at `pixel`, and the first texel it reads.
int32_t AxisTexelPosition(int size, double c0, double c1, double p0, double p1, int pixel) {
  return TexelPositionOf(c0 + (pixel - p0) * (c1 - c0) / (p1 - p0), size);
}
int FirstTexel(bool linear, int32_t texel) { return linear ? texel >> kSubTexelBits : (texel + 128) >> kSubTexelBits; }

// The unsnapped texel position (in 1/256 texel, before SnapTexelPosition's floor) of the pixel at
// `pixel`: the same double steps as AxisTexelPosition.
double AxisScaledPosition(int size, double c0, double c1, double p0, double p1, int pixel) {
  return ((c0 + (pixel - p0) * (c1 - c0) / (p1 - p0)) * size - 0.5) * 256.0 + 0.5 + 1e-4;
}

// Whether every pixel of [from, from + count) reads the texel position of the first plus 256 (one
// whole texel) a pixel: the position, affine in the pixel, less 256 a pixel is then affine too, so
// where it lies inside one snapping step at both ends it lies there at every pixel between. The
// ends are asked to lie a margin inside the step, far more than the doubles' rounding of these
// magnitudes (bounded below) moves any pixel's position; the first position goes to `first`.
bool StepsTexelByTexel(int size, double c0, double c1, double p0, double p1, int from, int count, int32_t* first) {
  constexpr double kMargin = 1.0 / 64, kLargest = double(1 << 28);
  if (count <= 0 || !(std::abs(c0) * size < kLargest && std::abs(c1) * size < kLargest)) return false;
  const double start = AxisScaledPosition(size, c0, c1, p0, p1, from);
  const double end = AxisScaledPosition(size, c0, c1, p0, p1, from + count - 1) - 256.0 * (count - 1);
  if (!(std::abs(start) < kLargest && std::abs(end) < kLargest)) return false;
  const double step = std::floor(start);
  for (const double position : {start, end})
    if (position - step < kMargin || position - step > 1 - kMargin) return false;
  *first = int32_t(step);
  return true;
}

// An axis whose texel positions go one texel a pixel from `first`: each pixel's texels are the
// first's plus its index, at the first's weight, with no position worked out again.
void FillSteppingAxis(bool linear, int size, DWORD address, int32_t first, int count, Axis* axis) {
  const int whole = FirstTexel(linear, first);
  const uint8_t weight = linear ? uint8_t(first & 255) : 0;
  for (int i = 0; i < count; ++i) {
    axis->first[i] = AddressTexel(whole + i, size, address);
    axis->second[i] = AddressTexel(whole + i + 1, size, address);
  }
  std::fill(axis->weight.begin(), axis->weight.end(), weight);
  axis->steps = true;
  axis->oneToOne = (first & 255) == 0 && whole >= 0 && whole + count <= size;
  // The pixels whose two texels are inside: whole + i >= 0 and whole + i + 1 < size.
  const int insideFirst = std::max(0, -whole), insideEnd = std::min(count, size - 1 - whole);
  if (insideFirst < insideEnd) {
    axis->insideFirst = insideFirst;
    axis->insideEnd = insideEnd;
  }
}

void BuildAxis(bool linear, int size, DWORD address, double c0, double c1, double p0, double p1, int from, int to,
               Axis* axis) {
  const int count = std::max(0, to - from);
  axis->oneToOne = axis->steps = true;
  axis->insideFirst = count;
  axis->insideEnd = 0;
  axis->first.resize(count);
  axis->second.resize(count);
  axis->weight.resize(count);
  // Pictures drawn unscaled, on whole pixels or shifted by part of one, step texel by texel.
  if (int32_t first; StepsTexelByTexel(size, c0, c1, p0, p1, from, count, &first)) {
    FillSteppingAxis(linear, size, address, first, count, axis);
    return;
  }
  int32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t texel = AxisTexelPosition(size, c0, c1, p0, p1, from + i);
    const int whole = FirstTexel(linear, texel);
    axis->first[i] = AddressTexel(whole, size, address);
    axis->second[i] = AddressTexel(whole + 1, size, address);
    axis->weight[i] = linear ? uint8_t(texel & 255) : 0;
    const bool stepsOn = i == 0 || texel == previous + 256;
    if ((texel & 255) != 0 || whole < 0 || whole >= size || !stepsOn) axis->oneToOne = false;
    if (!stepsOn) axis->steps = false;
    if (whole >= 0 && whole + 1 < size) {
      axis->insideFirst = std::min(axis->insideFirst, i);
      axis->insideEnd = i + 1;
    }
    previous = texel;
  }
}

// The axes the raster threads built, by what they were built from, for all of them: a scene's
// pictures lie on the same tiles frame after frame, its full-screen layers on the same tiles as
// each other, and every band of a quad on the same columns, so most quads find theirs built. Axes
// found again are kept before those built once (a picture moving by a fraction of a pixel makes new
// ones every frame): the least recently used of the others goes first, and the kept ones, at most
// three quarters of the cache, go by their own last use. A quad holds its axes while it draws.
// Never destroyed: a device released by a static destructor still draws.
class AxisCache {
 public:
  static AxisCache& Shared() {
    static AxisCache* cache = new AxisCache;
    return *cache;
  }

  std::shared_ptr<const Axis> Get(bool linear, int size, DWORD address, double c0, double c1, double p0, double p1,
                                  int from, int to) {
    const Key key{linear, size, address, {Bits(c0), Bits(c1), Bits(p0), Bits(p1)}, from, to};
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (Entry* found = Find(key)) {
        Keep(*found);
        return found->axis;
      }
    }
    auto axis = std::make_shared<Axis>();
    BuildAxis(linear, size, address, c0, c1, p0, p1, from, to, axis.get());
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (Entry* found = Find(key)) return found->axis;  // another thread built it meanwhile
    *Oldest(false) = {key, axis, ++m_Clock, false};  // at most kMostKept are kept: there is one
    return axis;
  }

 private:
  static constexpr int kEntries = 24, kMostKept = 16;
  // Coordinates by their bits: the same bits build the same axis.
  static uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
  struct Key {
    bool linear;
    int size;
    DWORD address;
    uint64_t coordinates[4];
    int from, to;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key{};
    std::shared_ptr<const Axis> axis;  // null: empty
    uint64_t used = 0;
    bool kept = false;
  };

  Entry* Find(const Key& key) {
    for (Entry& entry : m_Entries)
      if (entry.axis && entry.key == key) return &entry;
    return nullptr;
  }
  // The least recently used entry among the kept ones or the others (empty entries first).
  Entry* Oldest(bool kept) {
    Entry* oldest = nullptr;
    for (Entry& entry : m_Entries)
      if (entry.kept == kept && (!oldest || entry.used < oldest->used)) oldest = &entry;
    return oldest;
  }
  void Keep(Entry& entry) {
    entry.used = ++m_Clock;
    if (entry.kept) return;
    if (m_KeptCount == kMostKept) {
      Oldest(true)->kept = false;
      --m_KeptCount;
    }
    entry.kept = true;
    ++m_KeptCount;
  }

  std::mutex m_Mutex;
  std::array<Entry, kEntries> m_Entries;
  uint64_t m_Clock = 0;
  int m_KeptCount = 0;
};

enum class Combiner { kGeneral, kTexture, kModulateDiffuse };

Combiner ChooseCombiner(const DrawState& state, int enabledStages, uint32_t diffuse) {
  if (enabledStages != 1) return Combiner::kGeneral;
  const StageState& s = state.stages[0];
  auto isDiffuse = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
  auto modulates = [&](DWORD op, DWORD a, DWORD b) {
    return op == D3DTOP_MODULATE && ((a == D3DTA_TEXTURE && isDiffuse(b)) || (b == D3DTA_TEXTURE && isDiffuse(a)));
  };
  auto selectsTexture = [](DWORD op, DWORD a, DWORD b) {
    return (op == D3DTOP_SELECTARG1 && a == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && b == D3DTA_TEXTURE);
  };
  const bool colorModulates = modulates(s.colorOp, s.colorArg1, s.colorArg2);
  const bool alphaModulates = modulates(s.alphaOp, s.alphaArg1, s.alphaArg2);
  const bool colorSelects = selectsTexture(s.colorOp, s.colorArg1, s.colorArg2);
  const bool alphaSelects = selectsTexture(s.alphaOp, s.alphaArg1, s.alphaArg2);
  if (colorModulates && alphaModulates) return diffuse == 0xFFFFFFFFu ? Combiner::kTexture : Combiner::kModulateDiffuse;
  if (colorSelects && alphaSelects) return Combiner::kTexture;
  return Combiner::kGeneral;
}

// Texels times diffuse colours, channel by channel as Mul255: one colour for the whole run
// (`step` 0) or one a pixel (`step` 1).
void ModulateSpan(const uint32_t* texels, const uint32_t* diffuses, int step, uint32_t* out, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi16(128);
  auto mul = [&](__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), round);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  const __m128i constant = _mm_set1_epi32(int(diffuses[0]));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
    const __m128i d = step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(diffuses + i)) : constant;
    const __m128i low = mul(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = mul(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  for (; i < count; ++i) out[i] = PerChannel(texels[i], diffuses[i * step], Mul255);
}

// The stages' colour where no stage reads a texture (an untextured fill): one for every pixel.
uint32_t UntexturedColor(const DrawState& state, int enabledStages, uint32_t diffuse) {
  StageTexels white;
  for (int i = 0; i < enabledStages; ++i) white.texel[i] = 0xFFFFFFFFu;
  return CombineStages(state, enabledStages, diffuse, white);
}

// Colours of a run of pixels from their texels (stage `textureStage`) and their diffuse colours:
// one for the whole run (`step` 0) or one a pixel (`step` 1).
void CombineSpan(const DrawState& state, int enabledStages, int textureStage, Combiner combiner,
                 const uint32_t* diffuses, int step, const uint32_t* texels, uint32_t* out, int count) {
  switch (combiner) {
    case Combiner::kTexture: std::memcpy(out, texels, size_t(count) * 4); return;
    case Combiner::kModulateDiffuse: ModulateSpan(texels, diffuses, step, out, count); return;
    case Combiner::kGeneral: break;
  }
  if (textureStage < 0 && step == 0) {
    std::fill(out, out + count, UntexturedColor(state, enabledStages, diffuses[0]));
    return;
  }
  StageTexels stageTexels;
  for (int i = 0; i < enabledStages; ++i) stageTexels.texel[i] = 0xFFFFFFFFu;
  for (int i = 0; i < count; ++i) {
    if (textureStage >= 0) stageTexels.texel[textureStage] = texels[i];
    out[i] = CombineStages(state, enabledStages, diffuses[i * step], stageTexels);
  }
}

void WriteSpan(const DrawState& state, const uint32_t* colors, uint32_t* destination, int count) {
  if (!state.alphaTest) {
    BlendSpan(state, colors, destination, count);
    return;
  }
  for (int i = 0; i < count; ++i)
    if (PassesAlphaTest(state, colors[i] >> 24)) destination[i] = BlendPixel(state, colors[i], destination[i]);
}

// The widest vector step of the span loops (SpanKernels::pixelsPerStep), and a count rounded up to it.
constexpr int kWidestStep = 8;
int WholeSteps(int count) { return (count + kWidestStep - 1) / kWidestStep * kWidestStep; }

// Pixels sampled between two requests for target lines: whole steps, and 8 or 9 lines a request.
constexpr int kPrefetchedPiece = 16 * kWidestStep;

// Asks for the cache lines of `count` pixels from `pixels` on, without waiting for them.
void PrefetchPixels(const uint32_t* pixels, int count) {
  constexpr uintptr_t kLine = 64;
  const uintptr_t end = reinterpret_cast<uintptr_t>(pixels + count);
  for (uintptr_t line = reinterpret_cast<uintptr_t>(pixels) & ~(kLine - 1); line < end; line += kLine)
    _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
}

using BlendKernel = void (*)(const uint32_t*, uint32_t, uint32_t, uint32_t*, int);

// Whether every texel of the stage's texture is opaque (a stage without texture reads none).
bool OpaqueTexels(const DrawState& state, int textureStage) {
  return textureStage >= 0 && state.stages[textureStage].texture.Valid() &&
         state.stages[textureStage].texture.AllOpaque();
}

// From a span's texels to the target, decided once per draw: the texture (times a constant
// diffuse; with `opaqueTexels`, at the diffuse's alpha without reading theirs) or an untextured
// fill's one colour blended source-over in one vector loop where the state is that common case,
// else the stages' colours into `scratch` and then the source-over vector loop or the general blend. With a diffuse that varies across the draw (`varyingDiffuse`) the
// colours are always made first. Where the caller's texels, diffuses and scratch reach
// WholeSteps(count) pixels (`padded`), the last pixels of a span are blended as a whole vector step too.
class SpanWriter {
 public:
  SpanWriter(const DrawState& state, int enabledStages, int textureStage, Combiner combiner, uint32_t diffuse,
             bool varyingDiffuse = false, bool padded = false, bool opaqueTexels = false)
      : m_State(state), m_EnabledStages(enabledStages), m_TextureStage(textureStage), m_Combiner(combiner),
        m_Diffuse(diffuse), m_Padded(padded) {
    if (!BlendsSourceOver(state)) return;
    const SpanKernels& kernels = SpanKernelsFor(state.useAvx2);
    m_Step = kernels.pixelsPerStep;
    m_SourceOver = kernels.sourceOver;
    if (textureStage < 0 && !varyingDiffuse) {
      m_FillColor = UntexturedColor(state, enabledStages, diffuse);
      m_FillOver = kernels.constantSourceOver;
    } else if (combiner != Combiner::kGeneral && !varyingDiffuse && opaqueTexels) {
      // Every colour's alpha is the diffuse's (a texture selected or times white: 255).
      m_Fused = kernels.opaqueSourceOver;
      if (combiner == Combiner::kTexture) m_Diffuse = 0xFFFFFFFFu;
      m_ReadsTexelAlpha = false;
    } else if (combiner != Combiner::kGeneral && !varyingDiffuse) {
      m_Fused = combiner == Combiner::kModulateDiffuse ? kernels.modulatedSourceOver : kernels.sourceOver;
    }
  }

  // Whether the texels' alpha bytes are read: not where the texture is known to be opaque.
  bool ReadsTexelAlpha() const { return m_ReadsTexelAlpha; }
  // The kernel that blends a run of texels whole (null: the colours are made first) and the
  // constant diffuse it is given.
  BlendKernel Fused() const { return m_Fused; }
  uint32_t FusedDiffuse() const { return m_Diffuse; }

  // Texels with the draw's constant diffuse; `texels` is not read when the draw has no texture stage.
  void Write(const uint32_t* texels, uint32_t* scratch, uint32_t* destination, int count) const {
    if (m_FillOver) {
      m_FillOver(m_FillColor, m_State.target.alphaOr, destination, count);
      return;
    }
    if (m_Fused) {
      Blend(m_Fused, texels, m_Diffuse, destination, count);
      return;
    }
    Write(texels, &m_Diffuse, 0, scratch, destination, count);
  }

  // Texels with diffuse colours a pixel.
  void Write(const uint32_t* texels, const uint32_t* diffuses, uint32_t* scratch, uint32_t* destination,
             int count) const {
    Write(texels, diffuses, 1, scratch, destination, count);
  }

 private:
  void Write(const uint32_t* texels, const uint32_t* diffuses, int step, uint32_t* scratch, uint32_t* destination,
             int count) const {
    const uint32_t* colors = texels;
    if (m_Combiner != Combiner::kTexture) {
      // The modulation's own vector loop takes the padding too.
      const int made = m_Padded && m_Combiner == Combiner::kModulateDiffuse ? WholeSteps(count) : count;
      CombineSpan(m_State, m_EnabledStages, m_TextureStage, m_Combiner, diffuses, step, texels, scratch, made);
      colors = scratch;
    }
    if (m_SourceOver)
      Blend(m_SourceOver, colors, 0, destination, count);
    else
      WriteSpan(m_State, colors, destination, count);
  }

  // Whole vector steps in place; with padded sources the rest through a step-sized copy of the
  // target, so that no pixel takes the kernel's pixel-by-pixel loop.
  void Blend(BlendKernel kernel, const uint32_t* sources, uint32_t diffuse, uint32_t* destination, int count) const {
    const int whole = m_Padded ? count - count % m_Step : count;
    if (whole) kernel(sources, diffuse, m_State.target.alphaOr, destination, whole);
    if (whole == count) return;
    uint32_t tail[kWidestStep] = {};
    const int rest = count - whole;
    std::copy_n(destination + whole, rest, tail);
    kernel(sources + whole, diffuse, m_State.target.alphaOr, tail, m_Step);
    std::copy_n(tail, rest, destination + whole);
  }

  const DrawState& m_State;
  int m_EnabledStages, m_TextureStage;
  Combiner m_Combiner;
  uint32_t m_Diffuse;
  bool m_Padded;
  int m_Step = 1;
  BlendKernel m_Fused = nullptr;
  BlendKernel m_SourceOver = nullptr;
  uint32_t m_FillColor = 0;
  void (*m_FillOver)(uint32_t, uint32_t, uint32_t*, int) = nullptr;
  bool m_ReadsTexelAlpha = true;
};

// Whether this thread's draw scratch has been destroyed (the thread or the process is ending). A
// device released later, by a static destructor, still draws its queued commands: those then work
// in a scratch of their own. Trivially destructible, so it outlives every thread-local object.
thread_local bool t_drawScratchGone = false;

// One texture stage's texels over a quad, row by row, kept by each raster thread from draw to draw.
struct StageScratch {
  Axis columns, rows;  // short axes, built for each quad
  std::vector<uint32_t> texels;
};

// What a quad draw works in, kept by each raster thread from draw to draw: a picture drawn as
// many tiles makes many small draws, each of which would otherwise allocate and clear its own.
// Two stages' texels for a picture drawn through an opacity texture, with their scaled copies.
struct QuadScratch {
  StageScratch stages[2];
  std::vector<uint32_t> scaled[2];
  std::vector<uint32_t> colors;
};
// The same for triangles: a particle layer draws a thousand small ones a frame.
struct TriangleScratch {
  std::vector<uint32_t> texels, colors, diffuses;
  std::vector<uint32_t> gathered;  // the target's pixels of gathered short rows, side by side
};
struct ThreadDrawScratch {
  QuadScratch quad;
  TriangleScratch triangle;
  ~ThreadDrawScratch() { t_drawScratchGone = true; }
};
thread_local ThreadDrawScratch t_drawScratch;

void Reserve(std::vector<uint32_t>& list, int count) {
  if (list.size() < size_t(count)) list.resize(size_t(count));
}

// A stage's texels under each row of a quad, from texel columns and rows worked out once a draw.
class QuadTexels {
 public:
  // Without `alphaRead` the texels' alpha bytes may hold anything.
  QuadTexels(const StageState& stage, const PixelRect& area, StageScratch& scratch, const SpanKernels& kernels,
             bool alphaRead = true)
      : m_Stage(stage), m_Area(area), m_Width(area.right - area.left), m_Texels(scratch.texels),
        m_AlphaRead(alphaRead), m_Scratch(scratch), m_MixAcross(kernels.mixAcross), m_OpaqueCopy(kernels.opaqueCopy) {
    Reserve(m_Texels, m_Width);
  }

  void SetAxes(const Quad& quad, int set, int texCoordSets) {
    const bool hasSet = set < texCoordSets;
    const double uL = hasSet ? quad.corner[0]->tex[set][0] : 0, uR = hasSet ? quad.corner[1]->tex[set][0] : 0;
    const double vT = hasSet ? quad.corner[0]->tex[set][1] : 0, vB = hasSet ? quad.corner[2]->tex[set][1] : 0;
    const TexelView& view = m_Stage.texture;
    if (!view.Valid()) return;
    m_Columns = TexelAxis(view.width, m_Stage.addressU, uL, uR, quad.corner[0]->x, quad.corner[1]->x, m_Area.left,
                          m_Area.right, m_Scratch.columns, m_KeptColumns);
    m_Rows = TexelAxis(view.height, m_Stage.addressV, vT, vB, quad.corner[0]->y, quad.corner[2]->y, m_Area.top,
                       m_Area.bottom, m_Scratch.rows, m_KeptRows);
  }

  // Where the texels under the row's pixels lie side by side in the texture, exactly under them (a
  // linear filter then mixes nothing in): the first of them; else null. Only with a texture.
  const uint32_t* TextureRow(int rowIndex) const {
    if (!m_Columns->oneToOne || m_Rows->weight[rowIndex] != 0) return nullptr;
    const TexelView& view = m_Stage.texture;
    return view.texels + size_t(m_Rows->first[rowIndex]) * size_t(view.pitch) + m_Columns->first[0];
  }

  const uint32_t* Fetch(int rowIndex) {
    const TexelView& view = m_Stage.texture;
    if (!view.Valid()) {
      std::fill_n(m_Texels.begin(), m_Width, 0xFFFFFFFFu);
      return m_Texels.data();
    }
    const uint32_t* rowA = view.texels + size_t(m_Rows->first[rowIndex]) * size_t(view.pitch);
    const uint32_t fy = m_Rows->weight[rowIndex];
    const uint32_t o = view.alphaOr;
    // The texture's own row, or a copy of it made opaque.
    if (const uint32_t* texels = TextureRow(rowIndex)) {
      if (o == 0 || !m_AlphaRead) return texels;
      m_OpaqueCopy(texels, o, m_Texels.data(), m_Width);
      return m_Texels.data();
    }
    if (!m_Stage.Linear()) {
      for (int i = 0; i < m_Width; ++i) m_Texels[i] = rowA[m_Columns->first[i]] | o;
      return m_Texels.data();
    }
    // On a texel row (a picture shifted by part of a pixel across only) the mix is across: what
    // BilinearMix gives with fy 0, in vector steps where the texels follow each other.
    if (fy == 0) {
      // Stepping texel by texel, the pixels whose two texels lie inside are contiguous.
      const int first = m_Columns->steps ? m_Columns->insideFirst : m_Width;
      const int end = m_Columns->steps ? std::max(first, m_Columns->insideEnd) : m_Width;
      auto mixAlone = [&](int from, int to) {
        for (int i = from; i < to; ++i)
          m_Texels[i] = MixAcross(rowA[m_Columns->first[i]] | o, rowA[m_Columns->second[i]] | o, m_Columns->weight[i]);
      };
      mixAlone(0, first);
      if (end > first)
        m_MixAcross(rowA + m_Columns->first[first], m_Columns->weight[first], o, m_Texels.data() + first, end - first);
      mixAlone(end, m_Width);
      return m_Texels.data();
    }
    const uint32_t* rowB = view.texels + size_t(m_Rows->second[rowIndex]) * size_t(view.pitch);
    for (int i = 0; i < m_Width; ++i) {
      const int xa = m_Columns->first[i], xb = m_Columns->second[i];
      m_Texels[i] = BilinearMix(rowA[xa] | o, rowA[xb] | o, rowB[xa] | o, rowB[xb] | o, m_Columns->weight[i], fy);
    }
    return m_Texels.data();
  }

 private:
  // A long axis from the shared cache (held in `kept`); a short one, cheaper to build than to look
  // up, in this thread's `scratch`.
  const Axis* TexelAxis(int size, DWORD address, double c0, double c1, double p0, double p1, int from, int to,
                        Axis& scratch, std::shared_ptr<const Axis>& kept) {
    constexpr int kKeptFrom = 128;  // pixels
    if (to - from < kKeptFrom) {
      BuildAxis(m_Stage.Linear(), size, address, c0, c1, p0, p1, from, to, &scratch);
      return &scratch;
    }
    kept = AxisCache::Shared().Get(m_Stage.Linear(), size, address, c0, c1, p0, p1, from, to);
    return kept.get();
  }

  const StageState& m_Stage;
  PixelRect m_Area;
  int m_Width;
  std::vector<uint32_t>& m_Texels;
  bool m_AlphaRead;
  StageScratch& m_Scratch;
  decltype(SpanKernels::mixAcross) m_MixAcross;
  decltype(SpanKernels::opaqueCopy) m_OpaqueCopy;
  const Axis* m_Columns = nullptr;  // set by SetAxes where the stage has a texture
  const Axis* m_Rows = nullptr;
  std::shared_ptr<const Axis> m_KeptColumns, m_KeptRows;
};

class QuadDrawer {
 public:
  QuadDrawer(const DrawState& state, int enabledStages, int textureStage, uint32_t diffuse, const PixelRect& area,
             bool opaqueTexels, QuadScratch& scratch)
      : m_State(state), m_Area(area), m_Width(area.right - area.left),
        m_Writer(state, enabledStages, textureStage,
                 textureStage < 0 ? Combiner::kGeneral : ChooseCombiner(state, enabledStages, diffuse), diffuse,
                 false, false, opaqueTexels),
        m_Colors(scratch.colors) {
    Reserve(m_Colors, m_Width);
    if (textureStage >= 0)
      m_Texels.emplace(state.stages[textureStage], area, scratch.stages[0], SpanKernelsFor(state.useAvx2),
                       m_Writer.ReadsTexelAlpha());
  }

  void SetAxes(const Quad& quad, int set) { m_Texels->SetAxes(quad, set, m_State.texCoordSets); }

  // Where every row is the opaque picture kernel over texels that lie in the texture as they are:
  // those texels, a row each, and the kernel's diffuse. Else false.
  bool BlendsTextureRows(std::vector<const uint32_t*>* rows, uint32_t* diffuse) const {
    if (!m_Texels || m_Writer.Fused() != SpanKernelsFor(m_State.useAvx2).opaqueSourceOver) return false;
    rows->resize(size_t(m_Area.bottom - m_Area.top));
    for (size_t i = 0; i < rows->size(); ++i)
      if (!((*rows)[i] = m_Texels->TextureRow(int(i)))) return false;
    *diffuse = m_Writer.FusedDiffuse();
    return true;
  }

  void Draw() {
    for (int y = m_Area.top; y < m_Area.bottom; ++y) {
      const uint32_t* texels = m_Texels ? m_Texels->Fetch(y - m_Area.top) : nullptr;
      m_Writer.Write(texels, m_Colors.data(), m_State.target.Row(y) + m_Area.left, m_Width);
    }
  }

 private:
  const DrawState& m_State;
  PixelRect m_Area;
  int m_Width;
  SpanWriter m_Writer;
  std::vector<uint32_t>& m_Colors;
  std::optional<QuadTexels> m_Texels;
};

// A channel group's value under a constant diffuse: a constant (`stage` -1, `value`) or the texel
// of stage `stage` times `value` channel by channel (Mul255; white gives the texel back).
struct StageTerm {
  int stage = -1;
  uint32_t value = 0;
};

// What the enabled stages make of a quad with several textures where the colour channels and the
// alpha each come out as one such term: a picture drawn through an opacity texture.
struct TexelRecipe {
  StageTerm color, alpha;
};

bool StageOperand(const DrawState& state, int stage, DWORD arg, uint32_t diffuse, const StageTerm& current,
                  StageTerm* out) {
  switch (arg) {  // compared whole: complement and alpha-replicate modifiers are not followed
    case D3DTA_DIFFUSE: *out = {-1, diffuse}; return true;
    case D3DTA_CURRENT: *out = current; return true;
    case D3DTA_TFACTOR: *out = {-1, state.textureFactor}; return true;
    case D3DTA_TEXTURE:  // a stage without a texture reads white
      *out = {state.stages[stage].texture.Valid() ? stage : -1, 0xFFFFFFFFu};
      return true;
    default: return false;
  }
}

// One stage operation on the channels of `mask`: selecting either argument, or modulating where
// at most one side is a texel, not scaled yet (a texel scaled twice rounds twice).
bool StageResult(DWORD op, const StageTerm& a, const StageTerm& b, uint32_t mask, StageTerm* out) {
  if (op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2) {
    *out = op == D3DTOP_SELECTARG1 ? a : b;
    return true;
  }
  if (op != D3DTOP_MODULATE) return false;
  if (a.stage < 0 && b.stage < 0) {
    *out = {-1, PerChannel(a.value, b.value, Mul255)};
    return true;
  }
  const StageTerm& texel = a.stage >= 0 ? a : b;
  const StageTerm& factor = a.stage >= 0 ? b : a;
  if (factor.stage >= 0) return false;
  if ((factor.value & mask) == mask) {  // white: Mul255 gives the channels back
    *out = texel;
    return true;
  }
  if ((texel.value & mask) != mask) return false;
  *out = {texel.stage, factor.value};
  return true;
}

bool RecipeOf(const DrawState& state, int enabledStages, uint32_t diffuse, TexelRecipe* recipe) {
  StageTerm color{-1, diffuse}, alpha{-1, diffuse};
  for (int i = 0; i < enabledStages; ++i) {
    const StageState& s = state.stages[i];
    StageTerm first, second, nextColor, nextAlpha = alpha;
    if (!StageOperand(state, i, s.colorArg1, diffuse, color, &first) ||
        !StageOperand(state, i, s.colorArg2, diffuse, color, &second) ||
        !StageResult(s.colorOp, first, second, 0x00FFFFFFu, &nextColor))
      return false;
    if (s.alphaOp != D3DTOP_DISABLE &&
        (!StageOperand(state, i, s.alphaArg1, diffuse, alpha, &first) ||
         !StageOperand(state, i, s.alphaArg2, diffuse, alpha, &second) ||
         !StageResult(s.alphaOp, first, second, 0xFF000000u, &nextAlpha)))
      return false;
    color = nextColor;
    alpha = nextAlpha;
  }
  *recipe = {color, alpha};
  return true;
}

// A quad drawn by a TexelRecipe: each term's texels (scaled where its factor is not white, a
// constant's row made once), the colour channels of one and the alpha of the other put together,
// then blended as a texture's colours.
class RecipeQuadDrawer {
 public:
  RecipeQuadDrawer(const DrawState& state, int enabledStages, const TexelRecipe& recipe, uint32_t diffuse,
                   const Quad& quad, const PixelRect& area, QuadScratch& scratch)
      : m_State(state), m_Area(area), m_Width(area.right - area.left),
        m_Writer(state, enabledStages, 0, Combiner::kTexture, diffuse), m_Colors(scratch.colors) {
    Reserve(m_Colors, m_Width);
    if (recipe.color.stage >= 0 && recipe.color.stage == recipe.alpha.stage) {
      m_Terms[0] = {recipe.color.stage, (recipe.color.value & 0x00FFFFFFu) | (recipe.alpha.value & 0xFF000000u),
                    0xFFFFFFFFu};
      m_TermCount = 1;
    } else {
      m_Terms[0] = {recipe.color.stage, recipe.color.value, 0x00FFFFFFu};
      m_Terms[1] = {recipe.alpha.stage, recipe.alpha.value, 0xFF000000u};
      m_TermCount = 2;
    }
    for (int k = 0; k < m_TermCount; ++k) {
      const Term& term = m_Terms[k];
      Reserve(scratch.scaled[k], m_Width);
      m_Scaled[k] = scratch.scaled[k].data();
      if (term.stage < 0) {
        std::fill_n(m_Scaled[k], m_Width, term.factor);
        continue;
      }
      const StageState& stage = state.stages[term.stage];
      m_Texels[k].emplace(stage, area, scratch.stages[k], SpanKernelsFor(state.useAvx2));
      m_Texels[k]->SetAxes(quad, int(stage.texCoordIndex & 0xFFFF), state.texCoordSets);
    }
  }

  void Draw() {
    for (int y = m_Area.top; y < m_Area.bottom; ++y) {
      const int rowIndex = y - m_Area.top;
      const uint32_t* colors = Part(0, rowIndex);
      if (m_TermCount == 2) {
        const uint32_t* alphas = Part(1, rowIndex);
        for (int i = 0; i < m_Width; ++i) m_Colors[i] = (colors[i] & 0x00FFFFFFu) | (alphas[i] & 0xFF000000u);
        colors = m_Colors.data();
      }
      m_Writer.Write(colors, m_Colors.data(), m_State.target.Row(y) + m_Area.left, m_Width);
    }
  }

 private:
  struct Term {
    int stage;
    uint32_t factor;
    uint32_t mask;  // the channels it gives
  };

  const uint32_t* Part(int k, int rowIndex) {
    const Term& term = m_Terms[k];
    if (term.stage < 0) return m_Scaled[k];
    const uint32_t* texels = m_Texels[k]->Fetch(rowIndex);
    const uint32_t factor = term.factor | ~term.mask;  // the other channels pass unchanged
    if (factor == 0xFFFFFFFFu) return texels;
    ModulateSpan(texels, &factor, 0, m_Scaled[k], m_Width);
    return m_Scaled[k];
  }

  const DrawState& m_State;
  PixelRect m_Area;
  int m_Width;
  SpanWriter m_Writer;
  std::vector<uint32_t>& m_Colors;
  Term m_Terms[2] = {};
  int m_TermCount = 0;
  uint32_t* m_Scaled[2] = {};
  std::optional<QuadTexels> m_Texels[2];
};

// General triangles row by row: exact spans from the edge functions, attributes through the
// same formulas as the reference, colours and blending a run at a time.
class TriangleDrawer {
 public:
  // Rows no longer than a vector step (a thin streak standing upright covers a pixel or two of
  // each) are gathered and drawn together as one run, a batch at a time: setting up a run of their
  // own would cost more than their pixels.
  static constexpr int kGatheredSpan = kWidestStep;
  static constexpr int kGatherBatch = 64;

  TriangleDrawer(const DrawState& state, const TriangleSetup& setup, int enabledStages, int textureStage,
                 TriangleScratch& scratch)
      : m_State(state), m_Setup(setup), m_EnabledStages(enabledStages), m_TextureStage(textureStage),
        m_Diffuse(ChooseDiffuse(setup)), m_Writer(state, enabledStages, textureStage, WriterCombiner(),
                                                  m_Diffuse.flat, m_Diffuse.kind == DiffuseKind::kAffine, true,
                                                  OpaqueTexels(state, textureStage)),
        m_Kernels(SpanKernelsFor(state.useAvx2)), m_Texels(scratch.texels),
        m_Colors(scratch.colors), m_Diffuses(scratch.diffuses), m_Gathered(scratch.gathered) {
    if (textureStage >= 0) m_Sampling = PrepareStageSampling(state, setup, textureStage);
  }

  void Draw(const PixelRect& area) {
    const bool gathers = Gathers();
    RowSpanWalker rows(m_Setup, area.top);
    for (int y = area.top; y < area.bottom; ++y) {
      int left, right;
      rows.Next(&left, &right);
      left = std::max(left, area.left);
      right = std::min(right, area.right);
      if (left >= right) continue;
      if (!gathers || right - left > kGatheredSpan) {
        DrawSpan(y, left, right - left);
        continue;
      }
      for (int px = left; px < right; ++px) m_Pixels[m_PixelCount++] = {px, y};
      if (m_PixelCount > kGatherBatch - kGatheredSpan) DrawGathered();
    }
    DrawGathered();
  }

 private:
  // How the diffuse colour varies: not at all, along planes (stepped a run at a time) or with the
  // perspective divide (each pixel on its own).
  enum class DiffuseKind { kConstant, kAffine, kPerspective };
  struct Diffuse {
    DiffuseKind kind;
    uint32_t flat;          // the whole colour when constant, else the channels flat across the triangle
    unsigned varying = 0;   // bit k: channel k (blue, green, red, alpha) changes across the triangle
  };

  static Diffuse ChooseDiffuse(const TriangleSetup& setup) {
    if (setup.perspective) return {DiffuseKind::kPerspective, 0};
    Diffuse diffuse{DiffuseKind::kConstant, DiffuseFromAttributes(setup.base)};
    // base + 0 * ox + 0 * oy is base itself for every finite ox, oy (a zero's sign aside, which no
    // colour sees); with a far-out corner the products are computed as everywhere else.
    const bool finiteOrigin = std::isfinite(setup.x0) && std::isfinite(setup.y0);
    for (int k = 0; k < 4; ++k)
      if (setup.dx[k] != 0 || setup.dy[k] != 0 || !finiteOrigin) diffuse.varying |= 1u << k;
    if (!diffuse.varying) return diffuse;
    diffuse.kind = DiffuseKind::kAffine;
    for (int k = 0; k < 4; ++k)
      if (diffuse.varying & (1u << k)) diffuse.flat &= ~(0xFFu << (8 * k));
    return diffuse;
  }

  // Every step of a span's drawing takes its pixels one by one (the vector loops lane by lane), so
  // pixels of several rows drawn as one run get what their rows' spans give them: gathered where
  // the texels come from exact planes (or there is no texture) and the diffuse needs no divide.
  bool Gathers() const {
    if (m_Diffuse.kind == DiffuseKind::kPerspective) return false;
    if (m_TextureStage < 0) return true;
    return m_Sampling.u.exact && m_Sampling.v.exact && m_State.stages[m_TextureStage].texture.Valid();
  }

  Combiner WriterCombiner() const {
    if (m_TextureStage < 0 || m_Diffuse.kind == DiffuseKind::kPerspective) return Combiner::kGeneral;
    // Any colour but white stands for a varying one: white alone lets the texture pass unchanged.
    return ChooseCombiner(m_State, m_EnabledStages, m_Diffuse.kind == DiffuseKind::kConstant ? m_Diffuse.flat : 0);
  }

  void DrawSpan(int y, int left, int count) {
    // Room for whole vector steps past the span (see SpanWriter).
    const size_t room = size_t(WholeSteps(count));
    if (m_Texels.size() < room)
      for (auto* list : {&m_Texels, &m_Colors, &m_Diffuses}) list->resize(room);
    const double oy = y - m_Setup.y0;
    const StageState* stage = m_TextureStage >= 0 ? &m_State.stages[m_TextureStage] : nullptr;
    uint32_t* destination = m_State.target.Row(y) + left;
    if (stage && m_Sampling.u.exact && m_Sampling.v.exact && stage->texture.Valid()) {
      SampleExactSpan(*stage, y, left, count, destination);
    } else {
      SampleSpan(stage, y, oy, left, count);
    }
    switch (m_Diffuse.kind) {
      case DiffuseKind::kConstant: m_Writer.Write(m_Texels.data(), m_Colors.data(), destination, count); return;
      case DiffuseKind::kAffine:
        AffineDiffuseSpan(oy, left, count);
        m_Writer.Write(m_Texels.data(), m_Diffuses.data(), m_Colors.data(), destination, count);
        return;
      case DiffuseKind::kPerspective: WriteSpan(m_State, m_Colors.data(), destination, count); return;
    }
  }

  // The gathered pixels as one run: texels, diffuse colours and the writer over copies of their
  // target pixels, which then go back.
  void DrawGathered() {
    const int count = m_PixelCount;
    if (count == 0) return;
    m_PixelCount = 0;
    const size_t room = size_t(WholeSteps(count));
    if (m_Texels.size() < room)
      for (auto* list : {&m_Texels, &m_Colors, &m_Diffuses}) list->resize(room);
    if (m_Gathered.size() < room) m_Gathered.resize(room);
    if (m_TextureStage >= 0) {
      SampleGathered(m_State.stages[m_TextureStage], count);
    } else {
      std::fill_n(m_Texels.begin(), count, 0xFFFFFFFFu);
    }
    for (int i = 0; i < count; ++i) m_Gathered[size_t(i)] = m_State.target.Row(m_Pixels[i].y)[m_Pixels[i].x];
    if (m_Diffuse.kind == DiffuseKind::kAffine) {
      AffineDiffuseGathered(count);
      m_Writer.Write(m_Texels.data(), m_Diffuses.data(), m_Colors.data(), m_Gathered.data(), count);
    } else {
      m_Writer.Write(m_Texels.data(), m_Colors.data(), m_Gathered.data(), count);
    }
    for (int i = 0; i < count; ++i) m_State.target.Row(m_Pixels[i].y)[m_Pixels[i].x] = m_Gathered[size_t(i)];
  }

  // A varying diffuse channel of two pixels at columns - x0 `ox` and rows - y0 `oy`, as
  // DiffuseFromAttributes makes it from Attribute's value: (base + dx * ox) + dy * oy (the divide
  // by w is by 1), then SnapColor's + 0.5 + 1e-4, clamp to [0, 255] (NaN to 0) and truncation.
  static __m128i SnappedChannels(const TriangleSetup& setup, int k, __m128d ox, __m128d oy) {
    const __m128d alongX = _mm_add_pd(_mm_set1_pd(setup.base[k]), _mm_mul_pd(_mm_set1_pd(setup.dx[k]), ox));
    const __m128d value = _mm_add_pd(alongX, _mm_mul_pd(_mm_set1_pd(setup.dy[k]), oy));
    const __m128d shifted = _mm_add_pd(_mm_add_pd(value, _mm_set1_pd(0.5)), _mm_set1_pd(1e-4));
    // The max gives 0 for NaN.
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(shifted, _mm_setzero_pd()), _mm_set1_pd(255.0)));
  }

  void AffineDiffuseGathered(int count) {
    std::fill_n(m_Diffuses.begin(), count, m_Diffuse.flat);
    for (int i = 0; i < count; i += 2) {
      const Pixel& a = m_Pixels[i];
      const Pixel& b = m_Pixels[std::min(i + 1, count - 1)];
      const __m128d ox = _mm_sub_pd(_mm_set_pd(double(b.x), double(a.x)), _mm_set1_pd(m_Setup.x0));
      const __m128d oy = _mm_sub_pd(_mm_set_pd(double(b.y), double(a.y)), _mm_set1_pd(m_Setup.y0));
      for (int k = 0; k < 4; ++k) {
        if (!(m_Diffuse.varying & (1u << k))) continue;
        const __m128i bytes = SnappedChannels(m_Setup, k, ox, oy);
        const int shift = 8 * k;
        m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(bytes)) << shift;
        if (i + 1 < count) m_Diffuses[size_t(i) + 1] |= uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))) << shift;
      }
    }
  }

  // The diffuse colours of a run, the varying channels two pixels at a time.
  void AffineDiffuseSpan(double oy, int left, int count) {
    std::fill_n(m_Diffuses.begin(), count, m_Diffuse.flat);
    const __m128d origin = _mm_set1_pd(m_Setup.x0), two = _mm_set1_pd(2.0), rows = _mm_set1_pd(oy);
    for (int k = 0; k < 4; ++k) {
      if (!(m_Diffuse.varying & (1u << k))) continue;
      const int shift = 8 * k;
      auto channels = [&](__m128d columns) {
        return SnappedChannels(m_Setup, k, _mm_sub_pd(columns, origin), rows);
      };
      __m128d columns = _mm_set_pd(double(left) + 1.0, double(left));
      int i = 0;
      for (; i + 2 <= count; i += 2, columns = _mm_add_pd(columns, two)) {
        const __m128i bytes = channels(columns);
        m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(bytes)) << shift;
        m_Diffuses[size_t(i) + 1] |= uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4))) << shift;
      }
      if (i < count) m_Diffuses[size_t(i)] |= uint32_t(_mm_cvtsi128_si32(channels(_mm_set1_pd(double(left + i))))) << shift;
    }
  }

  // Exact texel planes step by whole additions: the same integers as evaluating each pixel. With
  // linear filtering, the pixels whose four texels all lie inside the texture form one run (the
  // positions move linearly along the span): the vector loop samples it, whole steps as the
  // planes give them and the last pixels as one listed step; the pixels before and after it,
  // whose texels reach past the texture, are sampled one at a time with the addressing mode.
  // The writer reads the span's `target` pixels next: the run asks for them a piece at a time as
  // it goes, so that a target out of the caches (a large clear streams around them) arrives
  // meanwhile, each piece asking for no more lines than the processor fetches at once.
  void SampleExactSpan(const StageState& stage, int y, int left, int count, const uint32_t* target) {
    const TexelPlane& u = m_Sampling.u;
    const TexelPlane& v = m_Sampling.v;
    const int64_t uStart = u.origin + u.perX * left + u.perY * y + TexelPlane::kSnapOffset;
    const int64_t vStart = v.origin + v.perX * left + v.perY * y + TexelPlane::kSnapOffset;
    auto xAt = [&](int i) { return int32_t((uStart + u.perX * i) >> 32); };
    auto yAt = [&](int i) { return int32_t((vStart + v.perX * i) >> 32); };
    auto sampleAlone = [&](int from, int to) {
      for (int i = from; i < to; ++i) m_Texels[size_t(i)] = SampleAt(stage, xAt(i), yAt(i));
    };
    const TexelView& view = stage.texture;
    if (!stage.Linear() || view.width < 2 || view.height < 2) {
      sampleAlone(0, count);
      return;
    }
    // As the vector loop tests them: the left-top texel's column below width - 1 and its row below
    // height - 1, both taken unsigned.
    const uint32_t lastColumn = uint32_t(view.width - 1), lastRow = uint32_t(view.height - 1);
    auto inside = [&](int i) {
      return uint32_t(xAt(i) >> kSubTexelBits) < lastColumn && uint32_t(yAt(i) >> kSubTexelBits) < lastRow;
    };
    int first = 0, end = count;
    while (first < count && !inside(first)) ++first;
    while (end > first && !inside(end - 1)) --end;
    sampleAlone(0, first);
    sampleAlone(end, count);
    if (first == end) return;
    auto sampleSteps = [&](int from, int pixels) {
      return from + m_Kernels.bilinearInside(view.texels, view.width, view.height, view.pitch, view.alphaOr,
                                             uStart + u.perX * from, vStart + v.perX * from, u.perX, v.perX, pixels,
                                             &m_Texels[size_t(from)]);
    };
    int i = first;
    while (i < end) {
      const int piece = std::min(end - i, kPrefetchedPiece);
      PrefetchPixels(target + i, piece);
      const int next = sampleSteps(i, piece);
      const bool whole = next == i + piece;
      i = next;
      if (!whole) break;  // the last pixels, less than a step
    }
    if (i == end) return;
    // The rest, less than a step, as the step that ends the run where the run is a step long: the
    // pixels before the rest are sampled again, to the texels they have.
    const int step = m_Kernels.pixelsPerStep;
    if (end - i < step && end - first >= step && sampleSteps(end - step, step) == end) return;
    // Else listed, the unused lanes at texel (0, 0), which is inside.
    int32_t xs[kWidestStep] = {}, ys[kWidestStep] = {};
    uint32_t sampled[kWidestStep];
    const int rest = end - i;
    for (int k = 0; k < rest; ++k) {
      xs[k] = xAt(i + k);
      ys[k] = yAt(i + k);
    }
    const int done = m_Kernels.bilinearListed(view.texels, view.width, view.height, view.pitch, view.alphaOr, xs,
                                              ys, m_Kernels.pixelsPerStep, sampled);
    if (done < rest) {  // not expected: every listed texel is inside
      sampleAlone(i, end);
      return;
    }
    std::copy_n(sampled, rest, &m_Texels[size_t(i)]);
  }

  // The gathered pixels' texels from the exact planes, as SampleExactSpan takes them: the pixels
  // whose four texels all lie inside through the listed vector step, the others one at a time.
  void SampleGathered(const StageState& stage, int count) {
    const TexelView& view = stage.texture;
    const bool listed = stage.Linear() && view.width >= 2 && view.height >= 2;
    const uint32_t lastColumn = uint32_t(view.width - 1), lastRow = uint32_t(view.height - 1);
    const int step = m_Kernels.pixelsPerStep;
    int32_t xs[kWidestStep], ys[kWidestStep];
    int indexes[kWidestStep];
    int lanes = 0;
    auto sampleLanes = [&] {
      for (int k = lanes; k < step; ++k) xs[k] = ys[k] = 0;  // unused lanes at texel (0, 0), inside
      uint32_t sampled[kWidestStep];
      const bool done =
          m_Kernels.bilinearListed(view.texels, view.width, view.height, view.pitch, view.alphaOr, xs, ys, step,
                                   sampled) == step;
      for (int k = 0; k < lanes; ++k)
        m_Texels[size_t(indexes[k])] = done ? sampled[k] : SampleAt(stage, xs[k], ys[k]);
      lanes = 0;
    };
    for (int i = 0; i < count; ++i) {
      const int32_t tx = m_Sampling.u.At(m_Pixels[i].x, m_Pixels[i].y);
      const int32_t ty = m_Sampling.v.At(m_Pixels[i].x, m_Pixels[i].y);
      if (!listed || uint32_t(tx >> kSubTexelBits) >= lastColumn || uint32_t(ty >> kSubTexelBits) >= lastRow) {
        m_Texels[size_t(i)] = SampleAt(stage, tx, ty);
        continue;
      }
      xs[lanes] = tx;
      ys[lanes] = ty;
      indexes[lanes++] = i;
      if (lanes == step) sampleLanes();
    }
    if (lanes) sampleLanes();
  }

  // Texels pixel by pixel, and with a perspective-divided diffuse the pixels' colours too.
  void SampleSpan(const StageState* stage, int y, double oy, int left, int count) {
    const bool colors = m_Diffuse.kind == DiffuseKind::kPerspective;
    for (int i = 0; i < count; ++i) {
      const int px = left + i;
      const double ox = px - m_Setup.x0;
      const double inverseW = m_Setup.InverseW(ox, oy);
      const uint32_t texel = stage ? SampleStage(*stage, m_Sampling, m_Setup, px, y, ox, oy, inverseW) : 0xFFFFFFFFu;
      m_Texels[i] = texel;
      if (colors) {
        double diffuse[4];
        for (int k = 0; k < 4; ++k) diffuse[k] = m_Setup.Attribute(k, ox, oy, inverseW);
        StageTexels stageTexels;
        for (int s = 0; s < m_EnabledStages; ++s) stageTexels.texel[s] = s == m_TextureStage ? texel : 0xFFFFFFFFu;
        m_Colors[i] = CombineStages(m_State, m_EnabledStages, DiffuseFromAttributes(diffuse), stageTexels);
      }
    }
  }

  const DrawState& m_State;
  const TriangleSetup& m_Setup;
  int m_EnabledStages, m_TextureStage;
  StageSampling m_Sampling;
  Diffuse m_Diffuse;
  SpanWriter m_Writer;
  const SpanKernels& m_Kernels;
  std::vector<uint32_t>& m_Texels;
  std::vector<uint32_t>& m_Colors;
  std::vector<uint32_t>& m_Diffuses;
  std::vector<uint32_t>& m_Gathered;
  struct Pixel {
    int x, y;
  };
  Pixel m_Pixels[kGatherBatch];  // gathered, not yet drawn
  int m_PixelCount = 0;
};

bool AttributesSeparable(const Quad& q, int set, int texCoordSets) {
  for (int i = 1; i < 4; ++i)
    for (int c = 0; c < 4; ++c)
      if (q.corner[i]->diffuse[c] != q.corner[0]->diffuse[c] || q.corner[i]->rhw != q.corner[0]->rhw) return false;
  if (set < 0 || set >= texCoordSets) return true;
  auto u = [&](int i) { return q.corner[i]->tex[set][0]; };
  auto v = [&](int i) { return q.corner[i]->tex[set][1]; };
  return u(0) == u(2) && u(1) == u(3) && v(0) == v(1) && v(2) == v(3);
}

// The pixels whose centres the quad covers, inside `clip`.
PixelRect QuadArea(const Quad& quad, const PixelRect& clip) {
  auto firstCentre = [](float edge) { return int((ToFixed(edge) + 255) >> kSubPixelBits); };
  const PixelRect rect{firstCentre(quad.corner[0]->x), firstCentre(quad.corner[0]->y),
                       firstCentre(quad.corner[3]->x), firstCentre(quad.corner[3]->y)};
  return Intersect(rect, clip);
}

// The first and last texel a quad's axis reads over pixels [from, to) with a weight: the texel
// positions move monotonically along the axis, so those of its end pixels bound them all; a linear
// filter mixes in the texel after the last one only where the last position has a fraction (with
// none, the mix gives the texel itself whatever lies after it).
std::pair<int, int> AxisTexelReach(bool linear, int size, double c0, double c1, double p0, double p1, int from,
                                   int to) {
  const int32_t a = AxisTexelPosition(size, c0, c1, p0, p1, from);
  const int32_t b = AxisTexelPosition(size, c0, c1, p0, p1, to - 1);
  const int32_t last = std::max(a, b);
  const bool mixesNext = linear && (last & 255) != 0;
  return {FirstTexel(linear, std::min(a, b)), FirstTexel(linear, last) + (mixesNext ? 1 : 0)};
}

// Whether every texel the quad's texture stage reads over `area` is opaque: all of its texture's,
// or those of the texture's opaque part it reads inside (a picture's tile beside the clear rest).
bool QuadReadsOpaqueTexels(const DrawState& state, int textureStage, const Quad& quad, const PixelRect& area) {
  if (textureStage < 0) return false;
  const StageState& stage = state.stages[textureStage];
  const TexelView& view = stage.texture;
  if (!view.Valid()) return false;
  if (view.AllOpaque()) return true;
  const int set = int(stage.texCoordIndex & 0xFFFF);
  if (view.opaqueWidth == 0 || set >= state.texCoordSets || area.Empty()) return false;
  const auto [left, right] = AxisTexelReach(stage.Linear(), view.width, quad.corner[0]->tex[set][0],
                                            quad.corner[1]->tex[set][0], quad.corner[0]->x, quad.corner[1]->x,
                                            area.left, area.right);
  const auto [top, bottom] = AxisTexelReach(stage.Linear(), view.height, quad.corner[0]->tex[set][1],
                                            quad.corner[2]->tex[set][1], quad.corner[0]->y, quad.corner[2]->y,
                                            area.top, area.bottom);
  return view.OpaqueOver(left, right, top, bottom);
}

uint32_t QuadDiffuse(const Quad& quad) {
  double diffuse[4];
  for (int c = 0; c < 4; ++c) diffuse[c] = quad.corner[0]->diffuse[c];
  return DiffuseFromAttributes(diffuse);
}

// A quad with several textures, where its stages make a TexelRecipe; false (nothing drawn) otherwise.
bool DrawRecipeQuad(const DrawState& state, int enabledStages, const Quad& quad, const PixelRect& clip) {
  const uint32_t diffuse = QuadDiffuse(quad);
  TexelRecipe recipe;
  if (!RecipeOf(state, enabledStages, diffuse, &recipe)) return false;
  for (const StageTerm* term : {&recipe.color, &recipe.alpha}) {
    const int set = term->stage >= 0 ? int(state.stages[term->stage].texCoordIndex & 0xFFFF) : -1;
    if (!AttributesSeparable(quad, set, state.texCoordSets)) return false;
  }
  const PixelRect area = QuadArea(quad, clip);
  if (area.Empty()) return true;
  QuadScratch ownScratch;
  RecipeQuadDrawer(state, enabledStages, recipe, diffuse, quad, area, t_drawScratchGone ? ownScratch : t_drawScratch.quad)
      .Draw();
  return true;
}

}  // namespace

namespace {

// A quad as DrawQuadFast takes it: its corners, the enabled stages, the one stage that reads a
// texture (-1: none) and that stage's coordinate set.
struct QuadDraw {
  Quad quad;
  int enabledStages = 0, textureStage = -1, set = -1;
};
enum class QuadForm { kNone, kSeveralTextures, kOneTexture };

QuadForm FindQuadDraw(const DrawState& state, const ScreenVertex* vertices, QuadDraw* draw) {
  if (state.pixelShader || !FindQuad(vertices, &draw->quad)) return QuadForm::kNone;
  if (Culled(state.cullMode, Clockwise(vertices)) || Culled(state.cullMode, Clockwise(vertices + 3))) return QuadForm::kNone;
  draw->enabledStages = EnabledStageCount(state);
  draw->textureStage = SingleTextureStage(state, draw->enabledStages);
  if (draw->textureStage == -2) return QuadForm::kSeveralTextures;
  // A stage with no texture bound reads white (a fill drawn after a picture): one colour again.
  if (draw->textureStage >= 0 && !state.stages[draw->textureStage].texture.Valid()) draw->textureStage = -1;
  draw->set = draw->textureStage >= 0 ? int(state.stages[draw->textureStage].texCoordIndex & 0xFFFF) : -1;
  return AttributesSeparable(draw->quad, draw->set, state.texCoordSets) ? QuadForm::kOneTexture : QuadForm::kNone;
}

QuadDrawer MakeQuadDrawer(const DrawState& state, const QuadDraw& draw, const PixelRect& area, QuadScratch& scratch) {
  return QuadDrawer(state, draw.enabledStages, draw.textureStage, QuadDiffuse(draw.quad), area,
                    QuadReadsOpaqueTexels(state, draw.textureStage, draw.quad, area), scratch);
}

}  // namespace

bool DrawQuadFast(const DrawState& state, const ScreenVertex* vertices, const PixelRect& clip) {
  QuadDraw draw;
  switch (FindQuadDraw(state, vertices, &draw)) {
    case QuadForm::kNone: return false;
    case QuadForm::kSeveralTextures: return DrawRecipeQuad(state, draw.enabledStages, draw.quad, clip);
    case QuadForm::kOneTexture: break;
  }
  const PixelRect area = QuadArea(draw.quad, clip);
  if (area.Empty()) return true;
  QuadScratch ownScratch;
  QuadDrawer drawer = MakeQuadDrawer(state, draw, area, t_drawScratchGone ? ownScratch : t_drawScratch.quad);
  if (draw.textureStage >= 0) drawer.SetAxes(draw.quad, draw.set);
  drawer.Draw();
  return true;
}

std::optional<WholeTargetBlend> WholeTargetBlend::Find(const DrawState& state, std::span<const ScreenVertex> triangles) {
  QuadDraw draw;
  if (triangles.size() != 6 || FindQuadDraw(state, triangles.data(), &draw) != QuadForm::kOneTexture ||
      draw.textureStage < 0)
    return std::nullopt;
  const PixelRect whole{0, 0, state.target.width, state.target.height};
  const PixelRect area = QuadArea(draw.quad, state.scissor);
  if (area.left != whole.left || area.top != whole.top || area.right != whole.right || area.bottom != whole.bottom)
    return std::nullopt;
  QuadScratch scratch;
  QuadDrawer drawer = MakeQuadDrawer(state, draw, area, scratch);
  drawer.SetAxes(draw.quad, draw.set);
  WholeTargetBlend blend;
  // An opaque one (alpha 255) covers what lies under it: the draws there are left out instead.
  if (!drawer.BlendsTextureRows(&blend.m_RowTexels, &blend.m_Diffuse) || blend.m_Diffuse >> 24 == 255)
    return std::nullopt;
  blend.m_State = state;
  blend.m_TextureStage = draw.textureStage;
  std::copy(triangles.begin(), triangles.end(), blend.m_Triangles.begin());
  blend.m_Kernel = SpanKernelsFor(state.useAvx2).opaqueSourceOverCopy;
  return blend;
}

PixelRect QuadPixels(const DrawState& state, std::span<const ScreenVertex> triangles, bool opaqueColours) {
  QuadDraw draw;
  if (triangles.size() != 6 || FindQuadDraw(state, triangles.data(), &draw) != QuadForm::kOneTexture) return {};
  const PixelRect area = QuadArea(draw.quad, state.scissor);
  if (!opaqueColours) return area;
  const uint32_t diffuse = QuadDiffuse(draw.quad);
  if (draw.textureStage < 0)
    return (UntexturedColor(state, draw.enabledStages, diffuse) >> 24) == 0xFFu ? area : PixelRect{};
  const Combiner combiner = ChooseCombiner(state, draw.enabledStages, diffuse);
  if (combiner == Combiner::kGeneral || !QuadReadsOpaqueTexels(state, draw.textureStage, draw.quad, area)) return {};
  if (combiner == Combiner::kModulateDiffuse && (diffuse >> 24) != 0xFFu) return {};
  return area;
}

bool DrawTriangleFast(const DrawState& state, const TriangleSetup& setup, const PixelRect& area) {
  if (state.pixelShader) return false;
  const int enabledStages = EnabledStageCount(state);
  const int textureStage = SingleTextureStage(state, enabledStages);
  if (textureStage == -2) return false;
  TriangleScratch ownScratch;
  TriangleDrawer(state, setup, enabledStages, textureStage, t_drawScratchGone ? ownScratch : t_drawScratch.triangle)
      .Draw(area);
  return true;
}

}  // namespace vost::d3d8
