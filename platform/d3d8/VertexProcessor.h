// From the application's vertices to screen triangles: reading FVF or declared vertices,
// the fixed-function transform or a vertex shader, primitive assembly, clipping of
// transformed geometry against the near and far planes, and the viewport mapping.
// Pre-transformed vertices are taken as they are (no depth clipping).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/D3D8Types.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

struct VertexDeclaration {
  struct Element {
    DWORD reg, type, offset;
  };
  std::vector<Element> elements;
  UINT size = 0;  // bytes of one vertex
  // False for tokens this layer does not read (only stream 0 data is supported).
  static bool Parse(const DWORD* tokens, VertexDeclaration* out);
};

struct VertexShaderObject {
  VertexDeclaration declaration;
  std::shared_ptr<const ShaderProgram> program;  // null: the declaration feeds the fixed pipeline
};

struct VertexPipeline {
  DWORD fvf = 0;                              // used when `shader` is null
  const VertexShaderObject* shader = nullptr;
  D3DMATRIX world{}, view{}, projection{};
  D3DVIEWPORT8 viewport{};
  const Float4* constants = nullptr;          // kVertexConstants registers
};

// One vertex after the transform, before the viewport mapping.
struct ClipVertex {
  Float4 position;  // clip space, or screen x, y, z, rhw when pre-transformed
  float diffuse[4];  // blue, green, red, alpha in 0..255
  float tex[kMaxTexCoords][4];
};

// Kept from draw to draw by its owner: its buffers keep their capacity, so a draw allocates
// nothing once they have grown to the draws' size.
struct ProcessedPrimitives {
  std::vector<ScreenVertex> triangles;
  int texCoordSets = 0;
  std::vector<ClipVertex> vertices;  // scratch: the draw's vertices, transformed
};

// Vertex `start`.. of `data` (`stride` bytes apart, `available` of them) as `count` primitives,
// in place of what `out` held. False when the primitive type is not a triangle type, the
// vertices run short or `stride` is smaller than one vertex of the pipeline's format (its
// vertices would overlap and the last run past the data).
bool ProcessPrimitives(const VertexPipeline& pipeline, D3DPRIMITIVETYPE type, UINT count, const BYTE* data,
                       UINT stride, UINT available, ProcessedPrimitives* out);

// Stride in bytes of one vertex of `fvf`.
UINT FvfStride(DWORD fvf);

}  // namespace vost::d3d8
