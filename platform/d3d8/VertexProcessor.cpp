/*
 * Turns an application's raw vertices into a list of screen triangles. ProcessPrimitives checks
 * the request, decodes and transforms each vertex once into a scratch array, then picks three of
 * them per triangle by index. Transformed triangles are clipped while still in clip space, cut
 * into a fan and only then divided by w and mapped to the viewport; pre-transformed ones skip all
 * of that. Parse and FvfStride describe the two vertex formats, and their sizes must agree with
 * what the readers here consume, because the stride check relies on them.
 */
#include "platform/d3d8/VertexProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace vost::d3d8 {
namespace {

// Each set has a two-bit code from bit 16 up, and the codes do not run in order of size: 0 means
// two floats, 3 means one. With 0x00030000, set 0 has one float and set 1 has two.
int TexCoordSize(DWORD fvf, int set) {
  static constexpr int kSizes[4] = {2, 3, 4, 1};
  return kSizes[(fvf >> (16 + 2 * set)) & 3];
}

int FvfTexCoordSets(DWORD fvf) { return int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT); }

float ReadFloat(const BYTE* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

void SetDiffuse(ClipVertex* v, DWORD color) {
  for (int i = 0; i < 4; ++i) v->diffuse[i] = float((color >> (8 * i)) & 0xFF);
}

// Walks the fields in FVF order, so a field that is not used (normal, point size, specular) must
// still be stepped over or the later ones are read from the wrong place. Without a diffuse field
// the vertex is opaque white.
ClipVertex ReadFvfVertex(DWORD fvf, const BYTE* p) {
  ClipVertex v{};
  SetDiffuse(&v, 0xFFFFFFFFu);
  const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  for (int i = 0; i < 3; ++i) v.position[i] = ReadFloat(p + 4 * i);
  v.position[3] = pretransformed ? ReadFloat(p + 12) : 1.0f;
  p += pretransformed ? 16 : 12;
  if (fvf & D3DFVF_NORMAL) p += 12;
  if (fvf & D3DFVF_PSIZE) p += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    DWORD color;
    std::memcpy(&color, p, 4);
    SetDiffuse(&v, color);
    p += 4;
  }
  if (fvf & D3DFVF_SPECULAR) p += 4;
  for (int set = 0; set < FvfTexCoordSets(fvf); ++set) {
    const int size = TexCoordSize(fvf, set);
    // Components a set does not store become 0, the fourth 1: two floats read as (u, v, 0, 1).
    if (set < kMaxTexCoords)
      for (int c = 0; c < 4; ++c) v.tex[set][c] = c < size ? ReadFloat(p + 4 * c) : (c == 3 ? 1.0f : 0.0f);
    p += 4 * size;
  }
  return v;
}

Float4 ReadElement(const VertexDeclaration::Element& e, const BYTE* p) {
  // A packed colour reaches the shader red first and scaled to 0..1: 0xFFFF0000 becomes {1, 0, 0,
  // 1}.
  if (e.type == D3DVSDT_D3DCOLOR) {
    DWORD c;
    std::memcpy(&c, p, 4);
    return {float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float(c & 0xFF) / 255, float(c >> 24) / 255};
  }
  Float4 value{0, 0, 0, 1};
  // The type is one less than its number of floats: type 2 reads three and leaves w at 1.
  for (DWORD i = 0; i <= e.type && i < 4; ++i) value[i] = ReadFloat(p + 4 * i);
  return value;
}

ClipVertex RunShaderVertex(const VertexPipeline& pipeline, const BYTE* p) {
  // Registers the declaration does not feed stay zero.
  Float4 inputs[kVertexInputs]{};
  for (const VertexDeclaration::Element& e : pipeline.shader->declaration.elements)
    inputs[e.reg % kVertexInputs] = ReadElement(e, p + e.offset);
  VertexShaderOutput out;
  RunVertexShader(*pipeline.shader->program, inputs, pipeline.constants, &out);
  ClipVertex v{};
  v.position = out.position;
  // The shader writes red first in 0..1; a ClipVertex holds blue first in 0..255, hence the swap
  // and, below, the clamp and scale.
  const float rgba[4] = {out.diffuse[2], out.diffuse[1], out.diffuse[0], out.diffuse[3]};
  for (int i = 0; i < 4; ++i) v.diffuse[i] = std::min(std::max(rgba[i], 0.0f), 1.0f) * 255.0f;
  for (int set = 0; set < kMaxTexCoords; ++set) std::memcpy(v.tex[set], out.tex[set].data(), sizeof v.tex[set]);
  return v;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// The vertex is a row on the left of the matrix, which is why the combined matrix is built as
// world, view, projection in that order.
Float4 Transform(const Float4& v, const D3DMATRIX& m) {
  Float4 r{};
  for (int j = 0; j < 4; ++j) r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
  return r;
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex r;
  for (int i = 0; i < 4; ++i) r.position[i] = a.position[i] + (b.position[i] - a.position[i]) * t;
  for (int i = 0; i < 4; ++i) r.diffuse[i] = a.diffuse[i] + (b.diffuse[i] - a.diffuse[i]) * t;
  for (int s = 0; s < kMaxTexCoords; ++s)
    for (int i = 0; i < 4; ++i) r.tex[s][i] = a.tex[s][i] + (b.tex[s][i] - a.tex[s][i]) * t;
  return r;
}

// Distance of a vertex inside each clip plane: z >= 0, z <= w, and w a little above 0.
using PlaneDistance = float (*)(const Float4&);
// The last plane keeps ToScreen from dividing by zero. Nothing is clipped against the sides of the
// view here.
constexpr PlaneDistance kPlanes[] = {
    [](const Float4& p) { return p[2]; },
    [](const Float4& p) { return p[3] - p[2]; },
    [](const Float4& p) { return p[3] - 1e-6f; },
};

// Each plane adds at most one vertex to a convex polygon.
constexpr int kMaxClipVertices = 3 + int(std::size(kPlanes));

struct ClipPolygon {
  ClipVertex vertices[kMaxClipVertices];
  int count = 0;
};

// Sutherland-Hodgman against every plane, between two fixed buffers (no allocation per triangle).
const ClipPolygon& Clip(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClipPolygon (&buffers)[2]) {
  ClipPolygon* in = &buffers[0];
  ClipPolygon* out = &buffers[1];
  *in = {{a, b, c}, 3};
  for (PlaneDistance distance : kPlanes) {
    out->count = 0;
    for (int i = 0; i < in->count; ++i) {
      const ClipVertex& from = in->vertices[i];
      const ClipVertex& to = in->vertices[(i + 1) % in->count];
      const float df = distance(from.position), dt = distance(to.position);
      if (df >= 0) out->vertices[out->count++] = from;
      // The signs differ, so the divisor is not zero. From distance -1 to 0.5, t is -1 / -1.5 =
      // 2/3, where the distance is 0.
      if ((df >= 0) != (dt >= 0)) out->vertices[out->count++] = Lerp(from, to, df / (df - dt));
    }
    // The result just written becomes the next plane's input, so after the loop `in` is the latest
    // polygon. It lies in the caller's buffers and lasts until the next Clip with them.
    std::swap(in, out);
    if (in->count == 0) break;
  }
  return *in;
}

ScreenVertex ToScreen(const ClipVertex& v, bool pretransformed, const D3DVIEWPORT8& viewport) {
  ScreenVertex s;
  if (pretransformed) {
    s.x = v.position[0];
    s.y = v.position[1];
    s.z = v.position[2];
    s.rhw = v.position[3];
  } else {
    const float rhw = 1.0f / v.position[3];
    // Clip x from -1 to 1 spans the viewport: 0 in one 640 wide at X 0 gives 320. In the next line
    // y is flipped, as screen rows run downwards.
    s.x = float(viewport.X) + (1.0f + v.position[0] * rhw) * float(viewport.Width) * 0.5f;
    s.y = float(viewport.Y) + (1.0f - v.position[1] * rhw) * float(viewport.Height) * 0.5f;
    s.z = viewport.MinZ + v.position[2] * rhw * (viewport.MaxZ - viewport.MinZ);
    s.rhw = rhw;
  }
  std::memcpy(s.diffuse, v.diffuse, sizeof s.diffuse);
  std::memcpy(s.tex, v.tex, sizeof s.tex);
  return s;
}

// Vertices `count` primitives of `type` read; false for a type that is not made of triangles.
bool VerticesNeeded(D3DPRIMITIVETYPE type, UINT count, uint64_t* needed) {
  switch (type) {
    // Widened before multiplying: 0x55555556 triangles need 2^32 + 2 vertices, which in 32 bits
    // would wrap to 2 and pass the caller's check.
    case D3DPT_TRIANGLELIST: *needed = uint64_t(count) * 3; return true;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: *needed = uint64_t(count) + 2; return true;
    default: return false;
  }
}

// The vertex at corner `k` of triangle `t`.
UINT CornerVertex(D3DPRIMITIVETYPE type, UINT t, UINT k) {
  switch (type) {
    case D3DPT_TRIANGLELIST: return 3 * t + k;
    // Triangle 1 takes vertices 2, 1, 3 and triangle 2 takes 2, 3, 4.
    case D3DPT_TRIANGLESTRIP: return t + ((t % 2 != 0 && k < 2) ? 1 - k : k);  // odd ones swap two: the winding stays
    default: return k == 0 ? 0 : t + k;  // fan
  }
}

}  // namespace

// The tokens come without a length, so reading stops after 64 if no end token appears. Null tokens
// give false too, and after a failure `out` may hold the elements read so far.
bool VertexDeclaration::Parse(const DWORD* tokens, VertexDeclaration* out) {
  static constexpr DWORD kSizes[] = {4, 8, 12, 16, 4};
  out->elements.clear();
  out->size = 0;
  DWORD offset = 0;
  for (int i = 0; i < 64 && tokens; ++i) {
    const DWORD token = tokens[i];
    if (token == D3DVSD_END()) return true;
    // The top three bits give the kind of token.
    const DWORD kind = token >> 29;
    if (kind == 1) {  // stream selector
      if ((token & 0xF) != 0) return false;
    } else if (kind == 2) {  // register data
      const DWORD type = (token >> 16) & 0xF;
      if (type > D3DVSDT_D3DCOLOR) return false;
      out->elements.push_back({token & 0x1F, type, offset});
      // Elements lie packed in token order, so a FLOAT4 followed by a colour puts the colour at
      // offset 16 and makes the size 20.
      offset += kSizes[type];
      out->size = offset;
    } else {
      return false;
    }
  }
  return false;
}

// Must count the same fields as ReadFvfVertex steps over: XYZRHW with diffuse is 16 + 4 = 20.
UINT FvfStride(DWORD fvf) {
  UINT stride = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
  if (fvf & D3DFVF_NORMAL) stride += 12;
  if (fvf & D3DFVF_PSIZE) stride += 4;
  if (fvf & D3DFVF_DIFFUSE) stride += 4;
  if (fvf & D3DFVF_SPECULAR) stride += 4;
  for (int set = 0; set < FvfTexCoordSets(fvf); ++set) stride += 4 * UINT(TexCoordSize(fvf, set));
  return stride;
}

bool ProcessPrimitives(const VertexPipeline& pipeline, D3DPRIMITIVETYPE type, UINT count, const BYTE* data,
                       UINT stride, UINT available, ProcessedPrimitives* out) {
  uint64_t needed = 0;
  // This check and the next come before `out` is touched, so a refused draw leaves its former
  // contents.
  if (!VerticesNeeded(type, count, &needed) || needed > available) return false;
  if (stride < (pipeline.shader ? pipeline.shader->declaration.size : FvfStride(pipeline.fvf))) return false;
  const bool useShader = pipeline.shader && pipeline.shader->program;
  const bool pretransformed = !useShader && !pipeline.shader && (pipeline.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  out->texCoordSets = useShader ? kMaxTexCoords : std::min(FvfTexCoordSets(pipeline.fvf), kMaxTexCoords);
  out->triangles.clear();
  // Pre-transformed vertices (every 2D draw) are on the screen already.
  const D3DMATRIX worldViewProjection =
      pretransformed ? D3DMATRIX{} : Multiply(Multiply(pipeline.world, pipeline.view), pipeline.projection);
  std::vector<ClipVertex>& vertices = out->vertices;
  vertices.resize(size_t(needed));
  for (size_t i = 0; i < vertices.size(); ++i) {
    const BYTE* p = data + i * stride;
    if (useShader) {
      vertices[i] = RunShaderVertex(pipeline, p);
    } else {
      vertices[i] = ReadFvfVertex(pipeline.fvf, p);
      if (!pretransformed) vertices[i].position = Transform(vertices[i].position, worldViewProjection);
    }
  }
  ClipPolygon clipBuffers[2];
  for (UINT t = 0; t < count; ++t) {
    const ClipVertex& a = vertices[CornerVertex(type, t, 0)];
    const ClipVertex& b = vertices[CornerVertex(type, t, 1)];
    const ClipVertex& c = vertices[CornerVertex(type, t, 2)];
    if (pretransformed) {
      for (const ClipVertex* v : {&a, &b, &c}) out->triangles.push_back(ToScreen(*v, true, pipeline.viewport));
      continue;
    }
    const ClipPolygon& polygon = Clip(a, b, c, clipBuffers);
    // A fan around vertex 0 covers the convex polygon: four vertices give 0, 1, 2 and 0, 2, 3,
    // while an empty polygon gives no triangle.
    for (int k = 1; k + 1 < polygon.count; ++k)
      for (const ClipVertex* v : {&polygon.vertices[0], &polygon.vertices[k], &polygon.vertices[k + 1]})
        out->triangles.push_back(ToScreen(*v, false, pipeline.viewport));
  }
  return true;
}

}  // namespace vost::d3d8
