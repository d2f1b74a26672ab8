/*
 * Records which pixels of a target are covered, as bands of rows that share the same few column
 * runs, and cuts areas down to what those runs leave uncovered. Reset starts a target with one
 * band; each Add then splits bands at the rectangle's top and bottom, merges its columns into the
 * bands between, and joins neighbours that have become equal. Trim only reads that record, so its
 * answer depends on the rectangles added since the last Reset.
 */
#include "platform/d3d8/CoveredRuns.h"

#include <algorithm>
#include <span>

namespace vost::d3d8 {
namespace {
size_t PixelsOf(const PixelRect& r) {
  return r.Empty() ? 0 : size_t(r.right - r.left) * size_t(r.bottom - r.top);
}
}  // namespace

void CoveredRuns::Reset(int rows) {
  m_Rows = rows;
  m_Bands.assign(1, RowBand{});
}

// The last band whose top is at or above `y`. A row above the first band's top would make the
// subtraction wrap.
size_t CoveredRuns::BandAt(int y) const {
  const auto above = std::upper_bound(m_Bands.begin(), m_Bands.end(), y, [](int row, const RowBand& b) { return row < b.top; });
  return size_t(above - m_Bands.begin()) - 1;
}

// Makes a band start at `y` by copying the one around it, so coverage is unchanged. A row at or
// past the end gives the band count, usable as an end index.
size_t CoveredRuns::SplitAt(int y) {
  if (y >= m_Rows) return m_Bands.size();
  const size_t band = BandAt(y);
  if (m_Bands[band].top == y) return band;
  RowBand lower = m_Bands[band];
  lower.top = y;
  m_Bands.insert(m_Bands.begin() + std::ptrdiff_t(band + 1), lower);
  return band + 1;
}

void CoveredRuns::JoinSame(size_t first, size_t last) {
  const size_t highest = std::max<size_t>(first, 1);
  // Backwards, so that an erase moves only bands already compared. `last` is included because the
  // band below the changed ones may now equal its neighbour.
  for (size_t band = std::min(last, m_Bands.size() - 1); band >= highest; --band)
    if (m_Bands[band].SameRuns(m_Bands[band - 1])) m_Bands.erase(m_Bands.begin() + std::ptrdiff_t(band));
}

void CoveredRuns::Add(const PixelRect& rect) {
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_Rows);
  if (rect.left >= rect.right || top >= bottom) return;
  // The top is split first: the second insertion falls below it and leaves `first` valid.
  const size_t first = SplitAt(top), last = SplitAt(bottom);
  for (size_t band = first; band < last; ++band) m_Bands[band].Add({rect.left, rect.right});
  JoinSame(first, last);
}

bool CoveredRuns::RowBand::SameRuns(const RowBand& other) const {
  return count == other.count && std::equal(runs.begin(), runs.begin() + count, other.runs.begin());
}

// The runs before the new one stay, those it meets or touches join it, those after it stay; one
// run too many drops the narrowest.
void CoveredRuns::RowBand::Add(Run run) {
  Run joined[kRunsPerRow + 1];
  int n = 0;
  bool placed = false;
  for (const Run& r : std::span(runs.data(), size_t(count))) {
    // Strictly less, so touching runs merge: {0, 10} and {10, 20} become {0, 20}.
    if (r.second < run.first) {
      joined[n++] = r;
    } else if (r.first > run.second) {
      if (!placed) joined[n++] = run, placed = true;
      joined[n++] = r;
    } else {
      run = {std::min(run.first, r.first), std::max(run.second, r.second)};
    }
  }
  if (!placed) joined[n++] = run;
  // Forgetting a run only understates the cover, so more is drawn than needed but nothing visible
  // is lost.
  if (n > kRunsPerRow) {
    const auto width = [](const Run& r) { return r.second - r.first; };
    Run* narrowest = std::min_element(joined, joined + n, [&](const Run& a, const Run& b) { return width(a) < width(b); });
    std::copy(narrowest + 1, joined + n, narrowest);
    --n;
  }
  std::copy(joined, joined + n, runs.begin());
  count = n;
}

// Relies on the runs being sorted and apart. With runs {10, 20} and {30, 40}, columns 0 to 35
// leave {0, 10} and {20, 30}. `uncovered` needs room for one more than the runs.
int CoveredRuns::RowBand::Uncovered(int left, int right, Run* uncovered) const {
  int n = 0;
  for (const Run& r : std::span(runs.data(), size_t(count))) {
    if (r.second <= left) continue;
    if (r.first >= right) break;
    if (r.first > left) uncovered[n++] = {left, r.first};
    left = r.second;
  }
  if (left < right) uncovered[n++] = {left, right};
  return n;
}

// The bands of the area's rows, top to bottom, give the runs left uncovered; bands in a row that
// leave the same runs make one piece of each. The pieces' bounding box is the area's rows and
// columns less those covered at its ends and sides.
size_t CoveredRuns::Trim(DrawnArea& area, std::vector<PixelRect>& pieces) const {
  PixelRect& c = area.box;
  const size_t pixels = PixelsOf(c);
  if (pixels == 0) return 0;
  // Inside out, so the first uncovered band sets every side, and it stays empty if there is none.
  PixelRect box{c.right, c.bottom, c.left, c.top};
  PixelRect kept[kMaxPieces];
  int keptCount = 0, last = 0;  // the pieces [last, keptCount) end at the band above
  bool tooMany = false;
  for (size_t band = BandAt(c.top); band < m_Bands.size() && m_Bands[band].top < c.bottom; ++band) {
    const int top = std::max(m_Bands[band].top, c.top), bottom = std::min(BandBottom(band), c.bottom);
    Run uncovered[kRunsPerRow + 1];
    const int n = m_Bands[band].Uncovered(c.left, c.right, uncovered);
    if (n == 0) {
      last = keptCount;
      continue;
    }
    box = {std::min(box.left, uncovered[0].first), std::min(box.top, top), std::max(box.right, uncovered[n - 1].second), bottom};
    const bool same = keptCount - last == n && kept[last].bottom == top &&
                      std::equal(uncovered, uncovered + n, kept + last,
                                 [](const Run& r, const PixelRect& p) { return r.first == p.left && r.second == p.right; });
    if (same) {
      for (int i = last; i < keptCount; ++i) kept[i].bottom = bottom;
      continue;
    }
    tooMany = tooMany || keptCount + n > kMaxPieces;
    // Past the limit only the bounding box still matters, so the loop goes on to widen it.
    if (tooMany) continue;
    last = keptCount;
    for (int i = 0; i < n; ++i) kept[keptCount++] = {uncovered[i].first, top, uncovered[i].second, bottom};
  }
  area.pieceCount = 0;
  if (box.Empty()) {
    c.bottom = c.top;
    return pixels;
  }
  c = box;
  // The box alone describes the area here. A 100 by 10 area covered in columns 0 to 30 keeps 700
  // pixels and returns 300.
  if (tooMany || keptCount == 1) return pixels - PixelsOf(box);
  area.firstPiece = pieces.size();
  area.pieceCount = keptCount;
  pieces.insert(pieces.end(), kept, kept + keptCount);
  size_t drawn = 0;
  for (const PixelRect& piece : std::span(kept, size_t(keptCount))) drawn += PixelsOf(piece);
  return pixels - drawn;
}

}  // namespace vost::d3d8
