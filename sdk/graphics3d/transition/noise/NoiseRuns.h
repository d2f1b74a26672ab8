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
template <class Draws>
class NoiseDraws {
 public:
  NoiseDraws(Draws& draws, uint32_t range)
      : m_Draws(draws), m_Range(range), m_Inverse(range ? UINT64_MAX / range + 1 : 0) {}
  int32_t operator()() {
    if (m_Range == 0) return 0;
    const uint64_t fraction = m_Inverse * m_Draws();
    return int32_t((static_cast<unsigned __int128>(fraction) * m_Range) >> 64);
  }

 private:
  Draws& m_Draws;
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
template <class Draws, class WriteRun>
inline void WalkNoiseLine(const NoiseLine& line, int32_t range, NoiseDraws<Draws>& draw, WriteRun&& writeRun) {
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

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
