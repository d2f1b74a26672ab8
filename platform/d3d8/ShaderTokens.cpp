/*
 * Looks up a shader instruction's operand counts in one constant table, by mnemonic or by opcode,
 * with a linear scan that returns a pointer into the table.
 */
#include "platform/d3d8/ShaderTokens.h"

#include <cstring>

namespace vost::d3d8 {
namespace {

// Order matters where two mnemonics share an opcode: a search by opcode yields the earlier row, so
// kOpTex gives "tex", not "texld".
constexpr OpcodeInfo kOpcodes[] = {
    {kOpNop, "nop", 0, 0, false},      {kOpMov, "mov", 1, 1, true},       {kOpAdd, "add", 2, 2, true},
    {kOpSub, "sub", 2, 2, true},       {kOpMad, "mad", 3, 3, true},       {kOpMul, "mul", 2, 2, true},
    {kOpRcp, "rcp", 1, 1, true},       {kOpRsq, "rsq", 1, 1, true},       {kOpDp3, "dp3", 2, 2, true},
    {kOpDp4, "dp4", 2, 2, true},       {kOpMin, "min", 2, 2, true},       {kOpMax, "max", 2, 2, true},
    {kOpSlt, "slt", 2, 2, true},       {kOpSge, "sge", 2, 2, true},       {kOpFrc, "frc", 1, 1, true},
    {kOpLrp, "lrp", 3, 3, true},       {kOpM4x4, "m4x4", 2, 2, true},     {kOpM4x3, "m4x3", 2, 2, true},
    {kOpM3x4, "m3x4", 2, 2, true},     {kOpM3x3, "m3x3", 2, 2, true},     {kOpM3x2, "m3x2", 2, 2, true},
    {kOpTexCoord, "texcoord", 0, 1, true}, {kOpTexCoord, "texcrd", 0, 1, true},
    {kOpTexKill, "texkill", 0, 0, true},   {kOpTex, "tex", 0, 1, true},  {kOpTex, "texld", 0, 1, true},
    {kOpCnd, "cnd", 3, 3, true},       {kOpCmp, "cmp", 3, 3, true},       {kOpPhase, "phase", 0, 0, false},
};

}  // namespace

// The name needs no terminator; comparing lengths first keeps "tex" from matching "texld". Case
// counts.
const OpcodeInfo* FindOpcode(const char* name, size_t length) {
  for (const OpcodeInfo& info : kOpcodes)
    if (std::strlen(info.name) == length && std::strncmp(info.name, name, length) == 0) return &info;
  return nullptr;
}

// Compares the whole value, so a token still carrying kCoIssueBit or other high bits finds
// nothing.
const OpcodeInfo* FindOpcode(DWORD opcode) {
  for (const OpcodeInfo& info : kOpcodes)
    if (info.opcode == opcode) return &info;
  // Also reached for enumerated opcodes without a row, such as kOpLit.
  return nullptr;
}

}  // namespace vost::d3d8
