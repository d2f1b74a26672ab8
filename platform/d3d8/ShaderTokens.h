// The token format of vs.1.x and ps.1.x shaders, shared by the assembler and the decoder.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

enum ShaderOpcode : DWORD {
  kOpNop = 0, kOpMov = 1, kOpAdd = 2, kOpSub = 3, kOpMad = 4, kOpMul = 5, kOpRcp = 6, kOpRsq = 7,
  kOpDp3 = 8, kOpDp4 = 9, kOpMin = 10, kOpMax = 11, kOpSlt = 12, kOpSge = 13, kOpExp = 14, kOpLog = 15,
  kOpLit = 16, kOpDst = 17, kOpLrp = 18, kOpFrc = 19, kOpM4x4 = 20, kOpM4x3 = 21, kOpM3x4 = 22,
  kOpM3x3 = 23, kOpM3x2 = 24, kOpTexCoord = 64, kOpTexKill = 65, kOpTex = 66, kOpExpp = 78,
  kOpLogp = 79, kOpCnd = 80, kOpCmp = 88, kOpPhase = 0xFFFD, kOpComment = 0xFFFE, kOpEnd = 0xFFFF
};

enum ShaderRegisterType : DWORD {
  kRegTemp = 0, kRegInput = 1, kRegConst = 2, kRegTexture = 3,  // kRegTexture is a0 in vertex shaders
  kRegRasterOut = 4, kRegAttributeOut = 5, kRegTexCoordOut = 6
};

enum SourceModifier : DWORD {
  kSrcNone = 0, kSrcNegate = 1, kSrcBias = 2, kSrcBiasNegate = 3, kSrcSign = 4, kSrcSignNegate = 5,
  kSrcComplement = 6, kSrcTimes2 = 7, kSrcTimes2Negate = 8, kSrcDivideZ = 9, kSrcDivideW = 10
};

constexpr DWORD kParameterBit = 0x80000000u;
constexpr DWORD kCoIssueBit = 0x40000000u;
constexpr int kRegisterTypeShift = 28;
constexpr DWORD kRegisterNumberMask = 0x7FFu;
constexpr int kWriteMaskShift = 16;
constexpr int kSwizzleShift = 16;
constexpr DWORD kIdentitySwizzle = 0xE4u;
constexpr int kSourceModifierShift = 24;
constexpr DWORD kSaturateBit = 1u << 20;
constexpr int kResultShiftShift = 24;  // 4-bit signed scale: 1 = x2, 2 = x4, 3 = x8, 15 = d2, 14 = d4, 13 = d8

struct OpcodeInfo {
  ShaderOpcode opcode;
  const char* name;
  int sources;         // vertex shaders and ps.1.0-1.3
  int sourcesPs14;     // ps.1.4
  bool hasDestination;
};

const OpcodeInfo* FindOpcode(const char* name, size_t length);
const OpcodeInfo* FindOpcode(DWORD opcode);

inline constexpr bool IsPixelShaderVersion(DWORD version) { return (version & 0xFFFF0000u) == 0xFFFF0000u; }

}  // namespace vost::d3d8
