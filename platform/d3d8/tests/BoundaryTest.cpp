// The device's boundary: what callers pass in is checked before it reaches memory, and the calls a
// frame makes over and over do not allocate.
#include <dlfcn.h>

#include <cstdlib>

#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/tests/DeviceFixture.h"

// Every allocation of this program passes through here, so a test can count those of its own
// thread; each is handed to the operator the program would have used otherwise (the sanitizer's
// or the standard library's), so memory that other libraries allocate and free stays consistent.
namespace {
// Per thread, so what other threads allocate during a test does not disturb its count.
thread_local bool t_counting = false;
thread_local int t_allocations = 0;

// Finds the definition of a symbol that comes after this program's own in the search order; a
// plain call would come straight back to the replacement. With none to hand on to, no request
// could be served, so the program stops.
template <typename Function>
Function Next(const char* symbol) {
  void* found = dlsym(RTLD_NEXT, symbol);
  if (!found) std::abort();
  return reinterpret_cast<Function>(found);
}

using Allocate = void* (*)(size_t);
using Free = void (*)(void*);
using FreeSized = void (*)(void*, size_t);

// Counts requests rather than successes: the count goes up before the real operator is called.
void* Counted(Allocate next, size_t size) {
  if (t_counting) ++t_allocations;
  return next(size);
}

// Allocations made on this thread while it lives.
class AllocationCount {
 public:
  // Resets the thread's one counter, so two of these must not overlap on a thread: the inner one
  // would wipe the outer's count, and its end would stop the counting.
  AllocationCount() {
    t_allocations = 0;
    t_counting = true;
  }
  ~AllocationCount() { t_counting = false; }
  int Made() const { return t_allocations; }
};
}  // namespace

// The symbol is the mangled name of this operator where size_t is unsigned long. It is looked up
// on first use, so allocations made by static initialisers before main are served as well.
void* operator new(size_t size) {
  static const Allocate next = Next<Allocate>("_Znwm");
  return Counted(next, size);
}
void* operator new[](size_t size) {
  static const Allocate next = Next<Allocate>("_Znam");
  return Counted(next, size);
}
// The deletes are replaced along with the news, each passing on to its own counterpart, so a block
// is freed by the same library that allocated it. They count nothing.
void operator delete(void* p) noexcept {
  static const Free next = Next<Free>("_ZdlPv");
  next(p);
}
void operator delete[](void* p) noexcept {
  static const Free next = Next<Free>("_ZdaPv");
  next(p);
}
// The sized forms have symbols of their own and need their own replacements.
void operator delete(void* p, size_t size) noexcept {
  static const FreeSized next = Next<FreeSized>("_ZdlPvm");
  next(p, size);
}
void operator delete[](void* p, size_t size) noexcept {
  static const FreeSized next = Next<FreeSized>("_ZdaPvm");
  next(p, size);
}

namespace {

using namespace vost::d3d8;
using Boundary = DeviceFixture;

TEST_F(Boundary, StateSettersDoNotAllocateWhileNothingRecords) {
  D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  const D3DVIEWPORT8 viewport{0, 0, kWidth, kHeight, 0, 1};
  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Counting starts before the first frame, with no warm-up, so even the first call of each setter
  // must do without an allocation.
  AllocationCount count;
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_EQ(S_OK, m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    EXPECT_EQ(S_OK, m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE));
    EXPECT_EQ(S_OK, m_Device->SetTransform(D3DTS_WORLD, &identity));
    EXPECT_EQ(S_OK, m_Device->SetViewport(&viewport));
    EXPECT_EQ(S_OK, m_Device->SetTexture(0, nullptr));
    EXPECT_EQ(S_OK, m_Device->SetStreamSource(0, nullptr, 0));
    EXPECT_EQ(S_OK, m_Device->SetVertexShader(kColorFvf));
    EXPECT_EQ(S_OK, m_Device->SetPixelShader(0));
    // Two registers of four floats each, the eight values above.
    EXPECT_EQ(S_OK, m_Device->SetVertexShaderConstant(4, constants, 2));
    EXPECT_EQ(S_OK, m_Device->SetPixelShaderConstant(2, constants, 2));
  }
  EXPECT_EQ(0, count.Made());
}

// Checks that the cost of clipping does not grow with the number of triangles, and that clipping
// still leaves the right pixels.
TEST_F(Boundary, ClippingAllocatesNothingPerTriangle) {
  // Untransformed triangles with one corner behind the near plane (z < 0): each is clipped to a
  // quadrilateral. Identity transforms put them straight into clip space.
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
  };
  constexpr int kTriangles = 200;
  std::vector<Vertex> vertices;
  for (int i = 0; i < kTriangles; ++i) {
    // With w = 1, both edges from this corner cross z = 0 two thirds of the way along, at (1/6,
    // -1/2) and (-1/6, 1/6). The cut between them passes y = 0 at x = -1/12, so the centre of the
    // target stays inside what is left.
    vertices.push_back({-0.5f, -0.5f, -1.0f, 0xFFFF0000u});
    vertices.push_back({0.5f, -0.5f, 0.5f, 0xFFFF0000u});
    vertices.push_back({0.0f, 0.5f, 0.5f, 0xFFFF0000u});
  }
  m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(S_OK, m_Device->BeginScene());
  // Declared outside the block so that the count ends right after the draw, and EndScene and
  // reading the target are not included.
  int allocations;
  {
    AllocationCount count;
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTriangles, vertices.data(), sizeof(Vertex)));
    allocations = count.Made();
  }
  ASSERT_EQ(S_OK, m_Device->EndScene());
  // Allows 49 allocations for buffers that grow as they fill; one per triangle would already make
  // 200.
  EXPECT_LT(allocations, kTriangles / 4);
  // The clipped triangles are still drawn: the centre of the target is red.
  EXPECT_EQ(0xFFFF0000u, ReadTarget()[kHeight / 2 * kWidth + kWidth / 2]);
}

TEST_F(Boundary, ShaderConstantRangesThatWrapAreRefused) {
  const std::vector<float> constants(4 * 96, 0.5f);  // enough for every range accepted below
  struct Case {
    DWORD reg, count;
    HRESULT vertex, pixel;
  };
  // The vertex side has 96 registers and the pixel side 8. An empty range starting right at the
  // pixel end is accepted. The last three all wrap to 1 in 32 bits, so a plain test of reg + count
  // against the limit would let them through.
  const Case cases[] = {
      {0, 8, S_OK, S_OK},
      {7, 1, S_OK, S_OK},
      {8, 0, S_OK, S_OK},
      {8, 1, S_OK, D3DERR_INVALIDCALL},
      {95, 1, S_OK, D3DERR_INVALIDCALL},
      {0, 96, S_OK, D3DERR_INVALIDCALL},
      {96, 1, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
      {0xFFFFFFFFu, 2, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},  // reg + count wraps to 1
      {2, 0xFFFFFFFFu, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
      {0x80000000u, 0x80000001u, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reg " << c.reg << " count " << c.count);
    EXPECT_EQ(c.vertex, m_Device->SetVertexShaderConstant(c.reg, constants.data(), c.count));
    EXPECT_EQ(c.pixel, m_Device->SetPixelShaderConstant(c.reg, constants.data(), c.count));
  }
}

// Hand-made vs.1.1 token streams (the assembler refuses these registers before they get here).
DWORD Register(DWORD type, DWORD index) { return kParameterBit | (type << kRegisterTypeShift) | index; }
// Writes all four components.
DWORD Destination(DWORD type, DWORD index) { return Register(type, index) | (0xFu << kWriteMaskShift); }
// Reads the components in their own order, x to w.
DWORD Source(DWORD type, DWORD index) { return Register(type, index) | (kIdentitySwizzle << kSwizzleShift); }

TEST_F(Boundary, VertexShadersWithRegistersOutOfRangeAreRefused) {
  const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD kVs11 = 0xFFFE0101u;
  struct Case {
    const char* what;
    std::vector<DWORD> instruction;
    HRESULT expected;
  };
  // The first four sit at the last valid register of a kind, and most of the others one past it:
  // r11, v15, c95 and oT7 are the ends. A matrix instruction reads consecutive constants from the
  // one it names, so m4x4 from c92 ends at c95, but from c93 it needs c96, as does m3x2 from c95.
  // An input register is refused as a destination whatever its index.
  const Case cases[] = {
      {"mov r11, v15", {kOpMov, Destination(kRegTemp, 11), Source(kRegInput, 15)}, S_OK},
      {"mov oPos, c95", {kOpMov, Destination(kRegRasterOut, 0), Source(kRegConst, 95)}, S_OK},
      {"mov oT7, v0", {kOpMov, Destination(kRegTexCoordOut, 7), Source(kRegInput, 0)}, S_OK},
      {"m4x4 oPos, v0, c92", {kOpM4x4, Destination(kRegRasterOut, 0), Source(kRegInput, 0), Source(kRegConst, 92)},
       S_OK},
      {"mov r12, v0", {kOpMov, Destination(kRegTemp, 12), Source(kRegInput, 0)}, D3DERR_INVALIDCALL},
      {"mov r0, v16", {kOpMov, Destination(kRegTemp, 0), Source(kRegInput, 16)}, D3DERR_INVALIDCALL},
      {"mov r0, c96", {kOpMov, Destination(kRegTemp, 0), Source(kRegConst, 96)}, D3DERR_INVALIDCALL},
      {"mov r0, c2047", {kOpMov, Destination(kRegTemp, 0), Source(kRegConst, 2047)}, D3DERR_INVALIDCALL},
      {"mov oT8, v0", {kOpMov, Destination(kRegTexCoordOut, 8), Source(kRegInput, 0)}, D3DERR_INVALIDCALL},
      {"mov oD2, v0", {kOpMov, Destination(kRegAttributeOut, 2), Source(kRegInput, 0)}, D3DERR_INVALIDCALL},
      {"mov v0, r0", {kOpMov, Destination(kRegInput, 0), Source(kRegTemp, 0)}, D3DERR_INVALIDCALL},
      {"m4x4 oPos, v0, c93", {kOpM4x4, Destination(kRegRasterOut, 0), Source(kRegInput, 0), Source(kRegConst, 93)},
       D3DERR_INVALIDCALL},
      {"m3x2 r0, v0, c95", {kOpM3x2, Destination(kRegTemp, 0), Source(kRegInput, 0), Source(kRegConst, 95)},
       D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A complete stream is the version, the instruction and the end token; only the middle differs
    // between cases.
    std::vector<DWORD> tokens{kVs11};
    tokens.insert(tokens.end(), c.instruction.begin(), c.instruction.end());
    tokens.push_back(kOpEnd);
    DWORD handle = 0;
    EXPECT_EQ(c.expected, m_Device->CreateVertexShader(kDeclaration, tokens.data(), &handle, 0));
    // Only an accepted shader has a handle to delete.
    if (c.expected == S_OK) {
      EXPECT_EQ(S_OK, m_Device->DeleteVertexShader(handle));
    }
  }
}

TEST_F(Boundary, VerticesCloserThanTheirFormatAreRefused) {
  // Three 16-byte vertices in a 48-byte buffer, read as 20-byte colour vertices: the last would
  // end 4 bytes past the buffer.
  constexpr UINT kShortStride = 16;
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateVertexBuffer(3 * kShortStride, 0, 0, D3DPOOL_MANAGED, &buffer));
  BYTE* bytes = nullptr;
  ASSERT_EQ(S_OK, buffer->Lock(0, 0, &bytes, 0));
  std::memset(bytes, 0, 3 * kShortStride);
  buffer->Unlock();
  // Four floats and a colour, 16 + 4 = 20 bytes, the same size as the FVF vertex, so both formats
  // must fail at a stride of 16.
  const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT4), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                D3DVSD_END()};
  DWORD declared = 0;
  const DWORD kPassThrough[] = {0xFFFE0101u, kOpMov, Destination(kRegRasterOut, 0), Source(kRegInput, 0), kOpEnd};
  ASSERT_EQ(S_OK, m_Device->CreateVertexShader(kDeclaration, kPassThrough, &declared, 0));
  const ColorVertex vertices[3] = {};
  ASSERT_EQ(S_OK, m_Device->BeginScene());
  for (DWORD format : {kColorFvf, declared}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(S_OK, m_Device->SetVertexShader(format));
    ASSERT_EQ(S_OK, m_Device->SetStreamSource(0, buffer, kShortStride));
    // The last vertex would start at byte 32 and end at 52. The next call makes the same request
    // with memory passed directly, which has to be refused as well.
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, kShortStride));
    // The same format with its full stride is drawn, which shows that the stride alone caused the
    // refusals.
    EXPECT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(ColorVertex)));
  }
  ASSERT_EQ(S_OK, m_Device->EndScene());
  // Unbinds the buffer first, so that the device's own reference does not keep it alive after the
  // Release.
  m_Device->SetStreamSource(0, nullptr, 0);
  buffer->Release();
  EXPECT_EQ(S_OK, m_Device->DeleteVertexShader(declared));
}

// Checks that a refused handle has no side effect: the shader set before must still be the current
// one.
TEST_F(Boundary, UnknownVertexShadersAreRefusedAndTheCurrentOneStays) {
  const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD kPassThrough[] = {0xFFFE0101u, kOpMov, Destination(kRegRasterOut, 0), Source(kRegInput, 0), kOpEnd};
  DWORD deleted = 0;
  ASSERT_EQ(S_OK, m_Device->CreateVertexShader(kDeclaration, kPassThrough, &deleted, 0));
  // Gives a handle that was valid once, unlike the one that was never created.
  ASSERT_EQ(S_OK, m_Device->DeleteVertexShader(deleted));
  const struct {
    const char* what;
    DWORD handle;
  } cases[] = {
      {"never created", 0x7FFFFFFFu}, {"deleted", deleted}, {"format without a position", D3DFVF_DIFFUSE},
      {"zero", 0},
  };
  // A known good format to fall back on; each refusal below is followed by reading it back.
  ASSERT_EQ(S_OK, m_Device->SetVertexShader(kColorFvf));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->SetVertexShader(c.handle));
    // Starts at 0, so a read that wrote nothing could not pass for the expected format.
    DWORD current = 0;
    ASSERT_EQ(S_OK, m_Device->GetVertexShader(&current));
    EXPECT_EQ(kColorFvf, current);
  }
}

}  // namespace
