// What the fast paths' drawers work in, kept by each raster thread from draw to draw: the texel
// lookups along a quad's axes, the texels and colours of its rows, a triangle's runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vost::d3d8 {

struct Axis {  // texel lookups along one axis, one entry per pixel
  std::vector<int> first, second;
  std::vector<uint8_t> weight;  // of the second texel, in 1/256
  bool oneToOne = true;
  bool steps = true;  // one texel a pixel at one fraction
  // The pixels [insideFirst, insideEnd) mix two texels inside the texture (those before and after
  // reach past its edges); none when insideFirst >= insideEnd.
  int insideFirst = 0, insideEnd = 0;
};

// Whether this thread's draw scratch has been destroyed (the thread or the process is ending). A
// device released later, by a static destructor, still draws its queued commands: those then work
// in a scratch of their own. Trivially destructible, so it outlives every thread-local object.
inline thread_local bool t_drawScratchGone = false;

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
inline thread_local ThreadDrawScratch t_drawScratch;

inline void Reserve(std::vector<uint32_t>& list, int count) {
  if (list.size() < size_t(count)) list.resize(size_t(count));
}

}  // namespace vost::d3d8
