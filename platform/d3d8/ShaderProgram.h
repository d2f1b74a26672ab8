// Decoded shader programs and the interpreter that runs them: vertex shaders once per vertex,
// pixel shaders over batches of pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/ShaderSpans.h"
#include "platform/d3d8/TriangleSetup.h"

namespace vost::d3d8 {

using Float4 = std::array<float, 4>;

class ShaderProgram {
 public:
  struct Source {
    DWORD type = 0, index = 0, modifier = 0;
    uint8_t swizzle[4] = {0, 1, 2, 3};
  };
  struct Destination {
    DWORD type = 0, index = 0, mask = 0xF;
    bool saturate = false;
    float scale = 1.0f;
  };
  struct Instruction {
    DWORD opcode = 0;
    Destination destination;
    Source source[3];
    int sourceCount = 0;
  };

  // Null with a message when the tokens are not a shader this interpreter runs.
  static std::shared_ptr<const ShaderProgram> Decode(const DWORD* tokens, std::string* error);

  bool IsPixelShader() const { return m_Pixel; }
  int MinorVersion() const { return int(m_Version & 0xFF); }
  const std::vector<Instruction>& Code() const { return m_Code; }
  // Bit n: temporary (texture) register n is read before an instruction writes all its channels,
  // so it must start at 0; r0, the output, counts as read at the end.
  uint32_t TemporariesReadUnwritten() const { return m_ReadTemporaries; }
  uint32_t TexturesReadUnwritten() const { return m_ReadTextures; }
  // Bit n: input colour register n is read somewhere.
  uint32_t ReadInputRegisters() const { return m_ReadInputs; }
  // Pixel shaders: the texture coordinate sets below this one are all the program can read.
  int TexCoordSetsRead() const { return m_TexCoordSets; }
  // Pixel shaders: texture coordinates reach the program only through texture loads (no texcoord
  // or texkill), which can compute them from the triangle's planes.
  bool CoordinatesOnlySampled() const { return m_CoordinatesOnlySampled; }
  // Pixel shaders: the program as steps for the fused span loops, null when it uses an
  // instruction they do not run (the interpreter runs it then).
  const FusedProgram* Fused() const { return m_Fused.get(); }

 private:
  std::shared_ptr<const FusedProgram> m_Fused;
  uint32_t m_ReadTemporaries = 0, m_ReadTextures = 0, m_ReadInputs = 0;
  int m_TexCoordSets = 0;
  bool m_CoordinatesOnlySampled = true;
  bool m_Pixel = false;
  DWORD m_Version = 0;
  std::vector<Instruction> m_Code;
};

constexpr int kVertexInputs = 16;
constexpr int kVertexConstants = 96;
constexpr int kVertexTexCoordOutputs = 8;

struct VertexShaderOutput {
  Float4 position{0, 0, 0, 1};
  Float4 diffuse{1, 1, 1, 1};  // r, g, b, a
  Float4 tex[kVertexTexCoordOutputs]{};
};

void RunVertexShader(const ShaderProgram& program, const Float4* inputs, const Float4* constants,
                     VertexShaderOutput* output);

constexpr int kPixelShaderSpan = 32;

// Runs a pixel shader over `count` (at most kPixelShaderSpan) pixels, one instruction at a time
// over all of them. `attributes` as the rasterizer interpolates them (diffuse, then texture
// coordinate sets); `alive` false for pixels the shader kills.
void RunPixelShaderSpan(const ShaderProgram& program, const DrawState& state,
                        const double (*attributes)[kAttributeCount], int count, uint32_t* colors, bool* alive);

// Where the pixels of a span lie: `count` neighbours from column `left` of row `row` of the
// triangle `setup`; `fused` its preparation for the fused span loops, when the program has them.
struct PixelSpanPlace {
  const TriangleSetup* setup;
  int left, row;
  const FusedTriangle* fused = nullptr;
};

// A triangle's preparation for the fused span loops over columns left .. right - 1 of rows top ..
// bottom - 1: false (nothing to prepare) when the program has no fused form.
bool PrepareFusedTriangle(const ShaderProgram& program, const DrawState& state, const TriangleSetup& setup, int left,
                          int top, int right, int bottom, FusedTriangle* triangle);

// The same results bit for bit, with the per-pixel decisions (stage, swizzle, modifier, opcode,
// mask) taken once per instruction and span, and channel operations run over the whole span.
// With `place`, texture loads compute their coordinates from the triangle's planes, the values
// `attributes` would hold: a program whose coordinates are only sampled then needs just the
// diffuse colour there (and nothing when it does not read v0).
void RunPixelShaderSpanFast(const ShaderProgram& program, const DrawState& state,
                            const double (*attributes)[kAttributeCount], int count, uint32_t* colors, bool* alive,
                            const PixelSpanPlace* place = nullptr);

}  // namespace vost::d3d8
