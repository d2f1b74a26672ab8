#include "sdk/graphics3d/VisibleParts.h"

#include <algorithm>
#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Clear gaps narrower than this are drawn through: a part more costs a draw's set-up.
constexpr int kJoinedGap = 64;
// Parts are drawn as their bounds when more than this, or when they spare fewer clear texels a
// part than a draw's set-up costs (about what the blend of 8192 texels does).
constexpr size_t kMostParts = 32;
constexpr long long kSparedPerPart = 8192;
constexpr int kChunk = 16;

using Runs = std::vector<std::pair<int, int>>;

bool Clear(uint32_t texel) { return (texel >> 24) == 0; }

// Whether the chunk of texels from `x` is clear: alpha bytes or-ed, so that the loop vectorises.
bool ClearChunk(const uint32_t* row, int x) {
  uint32_t any = 0;
  for (int i = 0; i < kChunk; ++i) any |= row[x + i];
  return Clear(any);
}

// The row's runs of visible texels, joined across gaps narrower than kJoinedGap.
void VisibleRuns(const uint32_t* row, int width, Runs& runs) {
  runs.clear();
  int x = 0;
  while (x < width) {
    while (x + kChunk <= width && ClearChunk(row, x)) x += kChunk;
    while (x < width && Clear(row[x])) ++x;
    if (x == width) break;
    const int start = x;
    int end = x;  // one past the last visible texel seen
    while (x < width && x - end < kJoinedGap) {
      // Never past the widest gap drawn through: a wider one ends the run.
      const int count = std::min({kChunk, width - x, end + kJoinedGap - x});
      if (count == kChunk && ClearChunk(row, x)) {
        x += kChunk;
        continue;
      }
      for (int i = count; i-- > 0;)
        if (!Clear(row[x + i])) {
          end = x + i + 1;
          break;
        }
      x += count;
    }
    runs.emplace_back(start, end);
    x = end;
  }
}

long long Area(const RECT& r) { return (long long)(r.right - r.left) * (r.bottom - r.top); }

RECT Bounds(const std::vector<RECT>& parts) {
  RECT bounds = parts.front();
  for (const RECT& r : parts) {
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

}  // namespace

std::vector<RECT> FindVisibleParts(const BYTE* texels, LONG pitch, int width, int height) {
  std::vector<RECT> parts;
  Runs band, row;
  int bandTop = 0;
  // Rows with the same runs make one band: each run of a band is a part.
  auto closeBand = [&](int bottom) {
    for (const auto& [left, right] : band) parts.push_back(RECT{left, bandTop, right, bottom});
  };
  for (int y = 0; y < height; ++y) {
    VisibleRuns(reinterpret_cast<const uint32_t*>(texels + ptrdiff_t(y) * pitch), width, row);
    if (y > 0 && row == band) continue;
    closeBand(y);
    band.swap(row);
    bandTop = y;
  }
  closeBand(height);
  if (parts.empty()) return parts;
  long long shown = 0;
  for (const RECT& r : parts) shown += Area(r);
  const long long spared = (long long)width * height - shown;
  if (parts.size() > kMostParts || spared < kSparedPerPart * (long long)parts.size()) return {Bounds(parts)};
  return parts;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
