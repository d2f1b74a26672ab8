// A texture stage's texels under each row of a screen-aligned quad, from texel columns and rows
// worked out once a draw (and shared between draws that map alike).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/d3d8/DrawScratch.h"
#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

// The rectangle's corners: [0] left-top, [1] right-top, [2] left-bottom, [3] right-bottom.
struct Quad {
  const ScreenVertex* corner[4];
};

// Along an axis where the coordinate goes from c0 at pixel position p0 to c1 at p1: the texel
// position of the pixel at `pixel`, and the first texel it reads.
inline int32_t AxisTexelPosition(int size, double c0, double c1, double p0, double p1, int pixel) {
  return TexelPositionOf(c0 + (pixel - p0) * (c1 - c0) / (p1 - p0), size);
}
inline int FirstTexel(bool linear, int32_t texel) { return linear ? texel >> kSubTexelBits : (texel + 128) >> kSubTexelBits; }

// The unsnapped texel position (in 1/256 texel, before SnapTexelPosition's floor) of the pixel at
// `pixel`: the same double steps as AxisTexelPosition.
inline double AxisScaledPosition(int size, double c0, double c1, double p0, double p1, int pixel) {
  return ((c0 + (pixel - p0) * (c1 - c0) / (p1 - p0)) * size - 0.5) * 256.0 + 0.5 + 1e-4;
}

// Whether every pixel of [from, from + count) reads the texel position of the first plus 256 (one
// whole texel) a pixel: the position, affine in the pixel, less 256 a pixel is then affine too, so
// where it lies inside one snapping step at both ends it lies there at every pixel between. The
// ends are asked to lie a margin inside the step, far more than the doubles' rounding of these
// magnitudes (bounded below) moves any pixel's position; the first position goes to `first`.
inline bool StepsTexelByTexel(int size, double c0, double c1, double p0, double p1, int from, int count, int32_t* first) {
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
inline void FillSteppingAxis(bool linear, int size, DWORD address, int32_t first, int count, Axis* axis) {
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

inline void BuildAxis(bool linear, int size, DWORD address, double c0, double c1, double p0, double p1, int from, int to,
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

// A stage's texels under each row of a quad, from texel columns and rows worked out once a draw.
class QuadTexels {
 public:
  // Without `alphaRead` the texels' alpha bytes may hold anything.
  QuadTexels(const StageState& stage, const PixelRect& area, StageScratch& scratch, const SpanKernels& kernels,
             bool alphaRead = true)
      : m_Stage(stage), m_Area(area), m_Width(area.right - area.left), m_Texels(scratch.texels),
        m_AlphaRead(alphaRead), m_Scratch(scratch), m_MixAcross(kernels.mixAcross), m_BilinearColumns(kernels.bilinearColumns),
        m_OpaqueCopy(kernels.opaqueCopy) {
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
    // Between two texel rows: in vector steps where both columns of a pixel lie inside (the
    // pixels between the first and the last such, the positions moving one way across).
    const uint32_t* rowB = view.texels + size_t(m_Rows->second[rowIndex]) * size_t(view.pitch);
    auto mixAlone = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        const int xa = m_Columns->first[i], xb = m_Columns->second[i];
        m_Texels[i] = BilinearMix(rowA[xa] | o, rowA[xb] | o, rowB[xa] | o, rowB[xb] | o, m_Columns->weight[i], fy);
      }
    };
    const int first = std::min(m_Columns->insideFirst, m_Width);
    const int end = std::max(first, m_Columns->insideEnd);
    mixAlone(0, first);
    const int vectored = m_BilinearColumns(rowA, rowB, m_Columns->first.data() + first, m_Columns->weight.data() + first,
                                           fy, o, m_Texels.data() + first, end - first);
    mixAlone(first + vectored, m_Width);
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
  decltype(SpanKernels::bilinearColumns) m_BilinearColumns;
  decltype(SpanKernels::opaqueCopy) m_OpaqueCopy;
  const Axis* m_Columns = nullptr;  // set by SetAxes where the stage has a texture
  const Axis* m_Rows = nullptr;
  std::shared_ptr<const Axis> m_KeptColumns, m_KeptRows;
};

}  // namespace vost::d3d8
