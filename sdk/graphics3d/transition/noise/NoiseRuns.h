#pragma once

// The runs both noise families lay along a row (row noise) or a column (column noise): a first start
// drawn within half the noise range of the visible edge, then runs of drawn length, each filled from
// the one source pixel at its middle.
#include <algorithm>
#include <cstdint>

#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Draws reduced to 0 .. range - 1 by the exact remainder, with the division done once per call (a
// multiply by the inverse of the range); range 0 gives 0 without taking a draw.
class NoiseDraws {
 public:
  NoiseDraws(TransDraws& draws, uint32_t range)
      : m_Draws(draws), m_Range(range), m_Inverse(range ? UINT64_MAX / range + 1 : 0) {}
  int32_t operator()() {
    if (m_Range == 0) return 0;
    const uint64_t fraction = m_Inverse * m_Draws();
    return int32_t((static_cast<unsigned __int128>(fraction) * m_Range) >> 64);
  }
  bool TakesDraws() const { return m_Range != 0; }

 private:
  TransDraws& m_Draws;
  uint32_t m_Range;
  uint64_t m_Inverse;
};

// One line of runs, in the coordinates of its axis.
struct NoiseLine {
  int64_t visibleStart;  // destination position of the visible edge (x' or y')
  int64_t sourceStart;   // source position of the visible edge (left' or top')
  int64_t visibleLength; // W or H
  int64_t sourceLimit;   // source surface width or height
  int64_t writeBegin, writeEnd;  // what the destination surface and the clip rectangle allow
};

inline NoiseLine MakeNoiseLine(LONG visibleStart, LONG sourceStart, int visibleLength, LONG sourceLimit,
                               LONG dstSize, LONG clipBegin, LONG clipEnd) {
  return {visibleStart, sourceStart, visibleLength, sourceLimit, std::max<int64_t>(0, clipBegin),
          std::min<int64_t>(dstSize, clipEnd)};
}

// Walks the runs of one line with range R: writeRun(source, begin, end) for every run whose middle
// lies in the source, with the destination positions of the run that may be written.
template <class WriteRun>
inline void WalkNoiseLine(const NoiseLine& line, int32_t range, NoiseDraws& draw, WriteRun&& writeRun) {
  int64_t start = draw() - range / 2;
  const int64_t end = line.visibleLength + range;
  while (start < end) {
    const int64_t length = std::max<int32_t>(draw(), 2);
    const int64_t source = line.sourceStart + start + length / 2;
    if (source >= 0 && source < line.sourceLimit) {
      const int64_t begin = std::max(line.visibleStart + start, line.writeBegin);
      const int64_t stop = std::min(line.visibleStart + start + length, line.writeEnd);
      if (begin < stop) writeRun(int(source), int(begin), int(stop));
    }
    start += length;
  }
}

inline int32_t NoiseRange(const TransFrame& frame) { return 1024 - frame.level; }

// Ranges 0 and 1 (levels 1023 and up): every run is a pair from the visible edge on, so the line's
// position visibleStart + i shows source position sourceStart + (i | 1); the runs' draws are taken all
// the same (they give 0). The positions written are those of the run walk: pairs whose source lies in
// the source surface, within the destination and the clip edges.
struct PairLine {
  int64_t runs;        // the runs of one line, one draw each after the first start's
  int64_t begin, end;  // the positions written
};

inline PairLine MakePairLine(const NoiseLine& line, int32_t range) {
  const int64_t runs = (line.visibleLength + range + 1) / 2;
  const int64_t pairsInSource = (line.sourceLimit - line.sourceStart) / 2;
  return {runs, std::max(line.visibleStart, line.writeBegin),
          std::min(line.visibleStart + 2 * std::min(runs, pairsInSource), line.writeEnd)};
}

// The draws the run walk of one pair line takes (none at range 0).
inline void TakePairDraws(const PairLine& pairs, NoiseDraws& draw) {
  if (!draw.TakesDraws()) return;
  draw();
  for (int64_t run = 0; run < pairs.runs; ++run) draw();
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
