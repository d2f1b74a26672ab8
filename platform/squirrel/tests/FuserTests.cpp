// The pass that fuses instruction runs: which runs it takes, that it leaves every instruction
// index meaning what it meant, and that no run it makes spans a jump's landing place.
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/Fuser.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/squirrel.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
using namespace vost::squirrel;

SQInstruction In(SQOpcode op, SQInt32 arg = 0) { return SQInstruction{op, 0, 0, arg}; }
// How many instructions one stands for.
unsigned Span(const SQInstruction& in) { return IsFused(in.op) ? RunSpan(in.op) : 1; }

struct FuseCase {
  const char* name;
  std::vector<SQInstruction> code;
  size_t at;  // the instruction looked at
  SQOpcode op;  // what it becomes
  unsigned span;
};

const FuseCase kFuseCases[] = {
    {"local_compare_constant", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpLoadnull)}, 0, kOpLocalCompare, 4},
    {"local_or", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpEq), In(kOpJnzk, 1), In(kOpLoadnull)}, 0, kOpLocalCompare, 4},
    {"local_arith", {In(kOpLoadlocal, 1), In(kOpLoadint, 1), In(kOpSub), In(kOpReturn)}, 0, kOpLocalArith, 3},
    {"local_arith_store", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpLocalArithStore, 4},
    {"local_arith_chain_store", {In(kOpLoadlocal, 1), In(kOpLoadint, 255), In(kOpBand), In(kOpLoadint, 3), In(kOpMul), In(kOpPoplocal, 2)}, 0, kOpLocalArithChainStore, 6},
    {"local_arith_float_chain_store", {In(kOpLoadlocal, 1), In(kOpLoadfloat, 0), In(kOpMul), In(kOpLoadfloat, 0), In(kOpAdd), In(kOpPoplocal, 2)}, 0, kOpLocalArithChainStore, 6},
    {"stack_arith_leaves_a_float_chain", {In(kOpAdd), In(kOpLoadfloat, 0), In(kOpMul), In(kOpLoadint, 2)}, 0, kOpAdd, 1},
    {"constant_arith", {In(kOpLoadint, 3), In(kOpMul), In(kOpReturn)}, 0, kOpConstArith, 2},
    {"constant_arith_store", {In(kOpLoadfloat, 0), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpConstArithStore, 3},
    {"constant_compare", {In(kOpLoadint, 0), In(kOpEq), In(kOpJz, 1), In(kOpLoadnull)}, 0, kOpConstCompare, 3},
    {"stack_arith_store", {In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpStackArithStore, 2},
    {"stack_arith_chain", {In(kOpAdd), In(kOpLoadint, 1000), In(kOpMod), In(kOpReturn)}, 0, kOpStackArithChain, 3},
    {"stack_arith_chain_store", {In(kOpMul), In(kOpLoadint, 2), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpStackArithChainStore, 4},
    {"plain_arith_stays", {In(kOpAdd), In(kOpReturn)}, 0, kOpAdd, 1},
    {"arith_local", {In(kOpLoadlocal, 1), In(kOpMul), In(kOpReturn)}, 0, kOpArithLocal, 2},
    {"incl_statement", {In(kOpIncl, 1), In(kOpPop), In(kOpReturnnull)}, 0, kOpInclStatement, 2},
    {"local_index", {In(kOpLoadlocal, 1), In(kOpGet), In(kOpReturn)}, 0, kOpLocalIndex, 2},
    {"local_index_local", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpGet), In(kOpReturn)}, 0, kOpLocalIndexLocal, 3},
    {"local_getk", {In(kOpLoadlocal, 1), In(kOpGetk, 0), In(kOpReturn)}, 0, kOpLocalGetk, 2},
    {"local_loadk", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadint, 1), In(kOpSet)}, 0, kOpLocalLoadk, 2},
    {"two_locals", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLoadlocal, 3), In(kOpSet)}, 0, kOpLoadlocal2, 2},
    {"local_prepcallk", {In(kOpLoadlocal, 1), In(kOpPrepcallk, 0), In(kOpCall, 1)}, 0, kOpLocalPrepcallk, 2},
    {"set_statement", {In(kOpSet), In(kOpPop)}, 0, kOpSetStatement, 2},
    {"get_get", {In(kOpGet), In(kOpGet), In(kOpReturn)}, 0, kOpGetGet, 2},
    {"getname_this", {In(kOpGetname, 0), In(kOpLoadlocal, 0), In(kOpCall, 1)}, 0, kOpGetnameThis, 2},
    {"setname_statement", {In(kOpSetname, 0), In(kOpPop)}, 0, kOpSetnameStatement, 2},
    {"compound", {In(kOpDup2), In(kOpGet), In(kOpLoadlocal, 1), In(kOpSub), In(kOpSet), In(kOpReturn)}, 0, kOpCompoundSet, 5},
    {"compound_statement", {In(kOpDup2), In(kOpGet), In(kOpLoadint, 1), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpCompoundSetStatement, 6},
    {"compound_float_reads_only", {In(kOpDup2), In(kOpGet), In(kOpLoadfloat, 1), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpDup2Get, 2},
    {"call_statement", {In(kOpCall, 2), In(kOpPop)}, 0, kOpCallStatement, 2},
    // `(i & 255) * 3 + s`: the chain's `loadint 3, mul` would start a run of its own
    {"inner_runs_stay", {In(kOpLoadlocal, 1), In(kOpLoadint, 255), In(kOpBand), In(kOpLoadint, 3), In(kOpMul), In(kOpLoadlocal, 2), In(kOpAdd)}, 0, kOpLocalArithChain, 5},
    // a jump landing on the comparison: the run would span it
    {"target_inside", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpJmp, -3)}, 0, kOpLoadlocal, 1},
    {"target_starts_run", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpJmp, -3)}, 2, kOpCompareJump, 2},
    // a trap's handler and a foreach's end are landing places too
    {"trap_target_inside", {In(kOpPushtrap, 1), In(kOpAdd), In(kOpPoplocal, 1)}, 1, kOpAdd, 1},
    {"foreach_end_inside", {In(kOpForeach, 1), In(kOpIncl, 1), In(kOpPop)}, 1, kOpIncl, 1},
    // a loop's backward jump takes over its test when the test's jump leaves right after it
    {"loop", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLt), In(kOpJz, 3), In(kOpIncl, 1), In(kOpPop), In(kOpJmp, -7)}, 6, kOpLoop, 1},
    {"loop_leaving_elsewhere", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLt), In(kOpJz, 4), In(kOpIncl, 1), In(kOpPop), In(kOpJmp, -7), In(kOpLoadnull)}, 6, kOpJmp, 1},
    // a run cut short by the end of the code
    {"cut_short", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt)}, 0, kOpLoadlocal, 1},
};

class Fuses : public ::testing::TestWithParam<FuseCase> {};

TEST_P(Fuses, TakesTheRunOrLeavesIt) {
  const FuseCase& c = GetParam();
  std::vector<SQInstruction> fused = SQFuser(c.code).Fused();
  ASSERT_EQ(fused.size(), c.code.size());
  EXPECT_EQ(fused[c.at].op, c.op);
  EXPECT_EQ(Span(fused[c.at]), c.span);
  EXPECT_EQ(fused[c.at].arg, c.code[c.at].arg);  // its first instruction's operand, for the plain way
  for (size_t k = c.at + 1; k < c.at + c.span; ++k) {  // the run's others stay as compiled: they hold its operands
    EXPECT_EQ(fused[k].op, c.code[k].op) << k;
    EXPECT_EQ(fused[k].arg, c.code[k].arg) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Fuses, ::testing::ValuesIn(kFuseCases), [](const auto& info) { return std::string(info.param.name); });

// The interpreter steps past a run by its opcode's RunSpan: each fused opcode has a case above
// that checks it against the run the pass takes.
TEST(Fuser, EveryFusedOpcodeHasACase) {
  for (unsigned op = kOpLine + 1; op <= kOpCallStatement; ++op)
    EXPECT_TRUE(std::any_of(std::begin(kFuseCases), std::end(kFuseCases), [op](const FuseCase& c) { return c.op == op; })) << "opcode " << op;
}

TEST(Fuser, TheFusedInstructionSaysWhatItsRunHolds) {
  std::vector<SQInstruction> code = {In(kOpLoadlocal, 1), In(kOpLoadint, 255), In(kOpBand), In(kOpLoadint, 3), In(kOpMul), In(kOpPoplocal, 2)};
  SQInstruction f = SQFuser(code).Fused()[0];
  EXPECT_EQ(f.a, kOpBand);
  EXPECT_EQ(f.b, kFuseConstant);
  std::vector<SQInstruction> floats = {In(kOpLoadlocal, 1), In(kOpLoadfloat, 7), In(kOpMul), In(kOpLoadfloat, 9), In(kOpAdd), In(kOpPoplocal, 1)};
  EXPECT_EQ(SQFuser(floats).Fused()[0].b, kFuseConstant | kFuseFloat | kFuseChainFloat);
  std::vector<SQInstruction> loop = {In(kOpLoadlocal, 1), In(kOpLoadint, 9), In(kOpLe), In(kOpJz, 3), In(kOpIncl, 1), In(kOpPop), In(kOpJmp, -7)};
  SQInstruction back = SQFuser(loop).Fused()[6];
  EXPECT_EQ(back.a, kOpLe);
  EXPECT_EQ(back.b, kFuseConstant);
  EXPECT_EQ(back.arg, -7);  // the test itself, which holds its operands
  std::vector<SQInstruction> pair = {In(kOpSet), In(kOpPop)};
  EXPECT_EQ(SQFuser(pair).Fused()[0].a, kOpSet);  // the store it stands for
}

// A compound assignment of a slot takes the fused step whether its value runs before the slot is
// read (a call may change the slot) or after (a value that changes nothing), and a value that
// changes its local container is set aside as well.
TEST(Fuser, CompoundAssignmentsOfSlotsTakeTheFusedStep) {
  const char* kScripts[] = {
      "local t = {v = 0}, y = 2\nt.v += y",
      "local t = {v = 0}\nt.v -= t.len()",
      "local a = [0, 0], i = 0; a[i] += i++",
      "local a = [0], b = [1], r = a; r[0] *= (r = b)[0]",
  };
  HSQUIRRELVM v = sq_open(1024);
  for (const char* script : kScripts) {
    ObjectPtr proto;
    SQCompileError error;
    if (!CompileScript(v, script, static_cast<SQInteger>(std::strlen(script)), "test", proto, error)) {
      ADD_FAILURE() << script << ": " << error.message;
      continue;
    }
    const std::vector<SQInstruction>& code = As<SQFunctionProto>(proto)->m_Code;
    EXPECT_EQ(std::count_if(code.begin(), code.end(), [](const SQInstruction& in) { return in.op == kOpCompoundSet || in.op == kOpCompoundSetStatement; }), 1)
        << script;
  }
  sq_close(v);
}

// Every function of the engine's test scripts: no run spans an instruction a jump lands on (the
// jumps stay in place after the first instruction of a run).
void CheckRuns(const SQFunctionProto* p, const std::string& where) {
  const std::vector<SQInstruction>& code = p->m_Code;
  std::vector<bool> target(code.size() + 1);
  for (size_t k = 0; k < code.size(); ++k) {
    unsigned op = code[k].op;
    SQInt32 arg = code[k].arg;
    bool jumps = op == kOpJmp || op == kOpLoop || op == kOpJz || op == kOpJzk || op == kOpJnzk || op == kOpForeach || op == kOpPushtrap;
    if (jumps && k + 1 + arg <= code.size()) target[k + 1 + arg] = true;
  }
  for (size_t k = 0; k < code.size(); ++k) {
    ASSERT_LE(k + Span(code[k]), code.size()) << where << " at " << k;
    for (size_t inner = k + 1; inner < k + Span(code[k]); ++inner) EXPECT_FALSE(target[inner]) << where << " at " << k;
  }
  for (const ObjectPtr& f : p->m_Functions) CheckRuns(As<SQFunctionProto>(f), where);
}

TEST(Fuser, NoRunSpansALandingPlaceInTheTestScripts) {
  const char* data = std::getenv("VOST_TEST_DATA");
  ASSERT_NE(data, nullptr);
  HSQUIRRELVM v = sq_open(1024);
  size_t scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "scripts")) {
    if (entry.path().extension() != ".nut") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    ObjectPtr proto;
    SQCompileError error;
    if (!CompileScript(v, source.c_str(), static_cast<SQInteger>(source.size()), "test", proto, error)) continue;
    CheckRuns(As<SQFunctionProto>(proto), entry.path().filename().string());
    ++scripts;
  }
  sq_close(v);
  EXPECT_GT(scripts, 40u);
}
}  // namespace
