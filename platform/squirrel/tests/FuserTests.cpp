// The pass that fuses instruction runs: which runs it takes, that it leaves every instruction
// index meaning what it meant, and that no run it makes spans a jump's landing place.
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/Fuser.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/squirrel.h"
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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
};

const FuseCase kFuseCases[] = {
    {"local_compare_constant", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpLoadnull)}, 0, kOpLocalCompare},
    {"local_or", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpEq), In(kOpJnzk, 1), In(kOpLoadnull)}, 0, kOpLocalCompare},
    {"local_arith", {In(kOpLoadlocal, 1), In(kOpLoadint, 1), In(kOpSub), In(kOpReturn)}, 0, kOpLocalArith},
    {"local_arith_store", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpLocalArithStore},
    {"local_arith_chain_store", {In(kOpLoadlocal, 1), In(kOpLoadint, 255), In(kOpBand), In(kOpLoadint, 3), In(kOpMul), In(kOpPoplocal, 2)}, 0, kOpLocalArithChainStore},
    {"local_arith_float_chain_store", {In(kOpLoadlocal, 1), In(kOpLoadfloat, 0), In(kOpMul), In(kOpLoadfloat, 0), In(kOpAdd), In(kOpPoplocal, 2)}, 0, kOpLocalArithChainStore},
    {"stack_arith_leaves_a_float_chain", {In(kOpAdd), In(kOpLoadfloat, 0), In(kOpMul), In(kOpLoadint, 2)}, 0, kOpAdd},
    {"constant_arith", {In(kOpLoadint, 3), In(kOpMul), In(kOpReturn)}, 0, kOpConstArith},
    {"constant_arith_store", {In(kOpLoadfloat, 0), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpConstArithStore},
    {"constant_compare", {In(kOpLoadint, 0), In(kOpEq), In(kOpJz, 1), In(kOpLoadnull)}, 0, kOpConstCompare},
    {"stack_arith_store", {In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpStackArithStore},
    {"stack_arith_chain", {In(kOpAdd), In(kOpLoadint, 1000), In(kOpMod), In(kOpReturn)}, 0, kOpStackArithChain},
    {"stack_arith_chain_store", {In(kOpMul), In(kOpLoadint, 2), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpStackArithChainStore},
    {"plain_arith_stays", {In(kOpAdd), In(kOpReturn)}, 0, kOpAdd},
    {"arith_local", {In(kOpLoadlocal, 1), In(kOpMul), In(kOpReturn)}, 0, kOpArithLocal},
    {"constant_local_arith", {In(kOpLoadint, 1023), In(kOpLoadlocal, 1), In(kOpSub), In(kOpGet)}, 0, kOpConstLocalArith},
    {"constant_local_float_arith", {In(kOpLoadfloat, 0), In(kOpLoadlocal, 1), In(kOpMul), In(kOpReturn)}, 0, kOpConstLocalArith},
    {"incl_statement", {In(kOpIncl, 1), In(kOpPop), In(kOpReturnnull)}, 0, kOpInclStatement},
    {"local_index", {In(kOpLoadlocal, 1), In(kOpGet), In(kOpReturn)}, 0, kOpLocalIndex},
    {"local_index_local", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpGet), In(kOpReturn)}, 0, kOpLocalIndexLocal},
    {"local_getk", {In(kOpLoadlocal, 1), In(kOpGetk, 0), In(kOpReturn)}, 0, kOpLocalGetk},
    {"local_loadk", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadint, 1), In(kOpSet)}, 0, kOpLocalLoadk},
    {"two_locals", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLoadlocal, 3), In(kOpSet)}, 0, kOpLoadlocal2},
    {"two_arguments", {In(kOpGetname, 0), In(kOpLoadlocal, 0), In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpCall, 3)}, 2, kOpLoadlocal2},
    // `x[a[i]]`, `f(x, t.y)`: the second local starts a run of its own
    {"two_locals_leave_index", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLoadlocal, 3), In(kOpGet), In(kOpGet)}, 0, kOpLoadlocal},
    {"two_locals_leave_getk", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpGetk, 0), In(kOpCall, 3)}, 0, kOpLoadlocal},
    {"local_prepcallk", {In(kOpLoadlocal, 1), In(kOpPrepcallk, 0), In(kOpCall, 1)}, 0, kOpLocalPrepcallk},
    {"set_statement", {In(kOpSet), In(kOpPop)}, 0, kOpSetStatement},
    {"get_get", {In(kOpGet), In(kOpGet), In(kOpReturn)}, 0, kOpGetGet},
    {"getname_this", {In(kOpGetname, 0), In(kOpLoadlocal, 0), In(kOpCall, 1)}, 0, kOpGetnameThis},
    {"setname_statement", {In(kOpSetname, 0), In(kOpPop)}, 0, kOpSetnameStatement},
    {"compound", {In(kOpDup2), In(kOpGet), In(kOpLoadlocal, 1), In(kOpSub), In(kOpSet), In(kOpReturn)}, 0, kOpCompoundSet},
    {"compound_statement", {In(kOpDup2), In(kOpGet), In(kOpLoadint, 1), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpCompoundSetStatement},
    {"compound_float_reads_only", {In(kOpDup2), In(kOpGet), In(kOpLoadfloat, 1), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpDup2Get},
    {"compound_after_value_statement", {In(kOpCompound), In(kOpPop)}, 0, kOpCompoundStatement},
    {"compound_after_value_kept", {In(kOpCompound), In(kOpReturn)}, 0, kOpCompound},
    {"call_statement", {In(kOpCall, 2), In(kOpPop)}, 0, kOpCallStatement},
    {"call_store", {In(kOpCall, 3), In(kOpPoplocal, 1)}, 0, kOpCallStore},
    // `s = (s + (i ^ j)) & 0xFFFF`, `s - (a * 3)`: a local and an operation on two more
    {"local_outer_arith_chain_store", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLoadlocal, 3), In(kOpBxor), In(kOpAdd), In(kOpLoadint, 255), In(kOpBand), In(kOpPoplocal, 1)}, 0, kOpLocalOuterArithChainStore},
    {"local_outer_arith", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLoadint, 3), In(kOpMul), In(kOpSub), In(kOpReturn)}, 0, kOpLocalOuterArith},
    // `t.n = t.n + 3`: the same local and the same name twice, else the local and the name alone
    {"field_arith", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 1), In(kOpGetk, 0), In(kOpLoadint, 3), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpFieldArithStatement},
    {"field_arith_of_another_local", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 2), In(kOpGetk, 0), In(kOpLoadint, 3), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpLocalLoadk},
    {"field_arith_of_another_name", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 1), In(kOpGetk, 1), In(kOpLoadint, 3), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpLocalLoadk},
    // `t.x <- i & 0xFF`, `t.n = a + b`, `delete t.x` as statements; with a value kept, or a value
    // that is no operation on a local, the local and the name alone
    {"field_store_arith", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 2), In(kOpLoadint, 255), In(kOpBand), In(kOpNewslot), In(kOpPop)}, 0, kOpFieldStoreArithStatement},
    {"field_set_arith", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 2), In(kOpLoadlocal, 3), In(kOpAdd), In(kOpSet), In(kOpPop)}, 0, kOpFieldStoreArithStatement},
    {"field_store_kept", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 2), In(kOpLoadint, 255), In(kOpBand), In(kOpNewslot), In(kOpReturn)}, 0, kOpLocalLoadk},
    {"field_store_float", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpLoadlocal, 2), In(kOpLoadfloat, 0), In(kOpMul), In(kOpNewslot), In(kOpPop)}, 0, kOpLocalLoadk},
    {"local_field_arith_store", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpGetk, 0), In(kOpAdd), In(kOpPoplocal, 1)}, 0, kOpLocalFieldArithStore},
    {"local_field_arith_kept", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpGetk, 0), In(kOpAdd), In(kOpReturn)}, 0, kOpLoadlocal},
    {"field_delete", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpDelete), In(kOpPop)}, 0, kOpFieldDeleteStatement},
    {"field_delete_kept", {In(kOpLoadlocal, 1), In(kOpLoadk, 0), In(kOpDelete), In(kOpReturn)}, 0, kOpLocalLoadk},
    // a comparison's value a jump lands after (`x || n == 0`)
    {"local_compare_value", {In(kOpLoadlocal, 1), In(kOpLoadint, 0), In(kOpEq), In(kOpReturn)}, 0, kOpLocalCompareValue},
    // `(i & 255) * 3 + s`: the chain's `loadint 3, mul` would start a run of its own
    {"inner_runs_stay", {In(kOpLoadlocal, 1), In(kOpLoadint, 255), In(kOpBand), In(kOpLoadint, 3), In(kOpMul), In(kOpLoadlocal, 2), In(kOpAdd)}, 0, kOpLocalArithChain},
    // a jump landing on the comparison: the run would span it
    {"target_inside", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpJmp, -3)}, 0, kOpLoadlocal},
    {"target_starts_run", {In(kOpLoadlocal, 1), In(kOpLoadint, 5), In(kOpLt), In(kOpJz, 1), In(kOpJmp, -3)}, 2, kOpCompareJump},
    // a trap's handler and a foreach's end are landing places too
    {"trap_target_inside", {In(kOpPushtrap, 1), In(kOpAdd), In(kOpPoplocal, 1)}, 1, kOpAdd},
    {"foreach_end_inside", {In(kOpForeach, 1), In(kOpIncl, 1), In(kOpPop)}, 1, kOpIncl},
    // a loop's backward jump takes over its test when the test's jump leaves right after it
    {"loop", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLt), In(kOpJz, 3), In(kOpIncl, 1), In(kOpPop), In(kOpJmp, -7)}, 6, kOpLoop},
    {"loop_leaving_elsewhere", {In(kOpLoadlocal, 1), In(kOpLoadlocal, 2), In(kOpLt), In(kOpJz, 4), In(kOpIncl, 1), In(kOpPop), In(kOpJmp, -7), In(kOpLoadnull)}, 6, kOpJmp},
    // a run cut short by the end of the code
    {"cut_short", {In(kOpLoadlocal, 1), In(kOpLoadint, 5)}, 0, kOpLoadlocal},
};

class Fuses : public ::testing::TestWithParam<FuseCase> {};

TEST_P(Fuses, TakesTheRunOrLeavesIt) {
  const FuseCase& c = GetParam();
  std::vector<SQInstruction> fused = SQFuser(c.code).Fused();
  ASSERT_EQ(fused.size(), c.code.size());
  EXPECT_STREQ(OpcodeName(fused[c.at].op), OpcodeName(c.op));
  EXPECT_EQ(fused[c.at].arg, c.code[c.at].arg);  // its first instruction's operand, for the plain way
  for (size_t k = c.at + 1; k < c.at + Span(fused[c.at]); ++k) {  // the run's others stay as compiled: they hold its operands
    EXPECT_EQ(fused[k].op, c.code[k].op) << k;
    EXPECT_EQ(fused[k].arg, c.code[k].arg) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Fuses, ::testing::ValuesIn(kFuseCases), [](const auto& info) { return std::string(info.param.name); });

// An instruction that can be `part` of a run, with an operand that marks where it lies.
SQInstruction Sample(SQRunPart part, SQInt32 at) {
  switch (part) {
    case kPartLocal:
    case kPartKey:
    case kPartOperand:
    case kPartIntOperand: return In(kOpLoadlocal, at);
    case kPartThis: return In(kOpLoadlocal, 0);
    case kPartConstant:
    case kPartChainConstant:
    case kPartIntChain: return In(kOpLoadint, at);
    case kPartArith:
    case kPartOp2:
    case kPartOuterOp: return In(kOpAdd);
    case kPartCompare: return In(kOpLt);
    case kPartJz:
    case kPartCondJump: return In(kOpJz, 2);
    case kPartStore: return In(kOpPoplocal, at);
    case kPartPop: return In(kOpPop);
    case kPartGet: return In(kOpGet);
    case kPartGetk: return In(kOpGetk, at);
    case kPartLoadk: return In(kOpLoadk, at);
    case kPartLocalAgain:
    case kPartGetkAgain: break;  // the run's earlier operand again (EveryRunOfTheTableIsTaken)
    case kPartPrepcallk: return In(kOpPrepcallk, at);
    case kPartDup2: return In(kOpDup2);
    case kPartSet:
    case kPartStoreSlot:
    case kPartSlotStore: return In(kOpSet);
    case kPartDelete: return In(kOpDelete);
    case kPartIncl: return In(kOpIncl, at);
    case kPartCompound: return In(kOpCompound);
    case kPartGetname: return In(kOpGetname, at);
    case kPartSetname: return In(kOpSetname, at);
    case kPartCall: return In(kOpCall, at);
    case kPartLoopBack: return In(kOpJmp, -5);  // back to the loop's test below
  }
  return In(kOpLoadnull);
}

// Each run of the table, made of instructions its layout allows, becomes its fused opcode: the
// pass takes every run the interpreter has a handler for, and steps past exactly its instructions.
TEST(Fuser, EveryRunOfTheTableIsTaken) {
  for (unsigned op = kFirstFused; op < kOpcodeCount; ++op) {
    const SQRunLayout& layout = RunLayout(op);
    // A loop's test (`i < 9`, leaving right after the run) before it, two instructions after it
    // (a third local for Loadlocal2), and nothing landing inside.
    std::vector<SQInstruction> code = {In(kOpLoadlocal, 1), In(kOpLoadint, 9), In(kOpLt), In(kOpJz, static_cast<SQInt32>(layout.span))};
    const size_t at = code.size();
    for (unsigned k = 0; k < layout.span; ++k) {
      const SQRunPart part = layout.parts[k];
      if (part == kPartLocalAgain || part == kPartGetkAgain) {  // repeats the local or the name loaded before
        SQInstruction again = code[at + RunPartAt(op, part == kPartLocalAgain ? kPartLocal : kPartLoadk)];
        code.push_back(part == kPartLocalAgain ? again : In(kOpGetk, again.arg));
      } else {
        code.push_back(Sample(part, static_cast<SQInt32>(at + k)));
      }
    }
    code.push_back(In(kOpLoadlocal, 3));
    code.push_back(In(kOpReturn));
    std::vector<SQInstruction> fused = SQFuser(code).Fused();
    EXPECT_STREQ(OpcodeName(fused[at].op), OpcodeName(op));
    EXPECT_EQ(fused[at + layout.span].op, kOpLoadlocal) << OpcodeName(op) << ": the instruction after the run starts no run of its own";
    for (unsigned k = 1; k < layout.span; ++k) EXPECT_EQ(fused[at + k].op, code[at + k].op) << OpcodeName(op) << " part " << k;
  }
}

// Each handler is found by its opcode's place in the table: the names come from the same list.
TEST(Fuser, OpcodesAreNamedInTheirOrder) {
  EXPECT_STREQ(OpcodeName(kOpLoadnull), "Loadnull");
  EXPECT_STREQ(OpcodeName(kOpLine), "Line");
  EXPECT_STREQ(OpcodeName(kFirstFused), "LocalArith");
  EXPECT_STREQ(OpcodeName(kOpLoop), "Loop");
  EXPECT_STREQ(OpcodeName(kOpcodeCount - 1), "CallStore");
  EXPECT_EQ(RunPartAt(kOpLocalCompare, kPartCondJump), 3u);
  EXPECT_EQ(RunPartAt(kOpCompoundSet, kPartIntOperand), 2u);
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
  std::vector<SQInstruction> compound = {SQInstruction{kOpCompound, kOpMul, 0, 0}, In(kOpPop)};
  EXPECT_EQ(SQFuser(compound).Fused()[0].a, kOpMul);  // the operator it applies
}

// A compound assignment of a slot takes one fused step: with a constant or a local for its value
// the slot is read first (nothing can come between), any other value runs before the slot's get,
// operator and set, as 2.2 orders them, a value that changes its local container or key too.
TEST(Fuser, CompoundAssignmentsOfSlotsTakeTheFusedStep) {
  const struct {
    const char* script;
    SQOpcode op;
  } kScripts[] = {
      {"local t = {v = 0}, y = 2\nt.v += y", kOpCompoundSetStatement},
      {"local a = [0, 0]\na[1] *= 3", kOpCompoundSetStatement},
      {"local t = {v = 0}\nt.v -= t.len()", kOpCompoundStatement},
      {"local a = [0, 0], i = 5; a[i & 1] += i % 7", kOpCompoundStatement},
      {"local a = [0, 0], i = 0; a[i] += i++", kOpCompoundStatement},
      {"local a = [0], b = [1], r = a; r[0] *= (r = b)[0]", kOpCompoundStatement},
      {"local a = [0], y = 1; return a[0] %= y / 2", kOpCompound},
  };
  HSQUIRRELVM v = sq_open(1024);
  for (const auto& c : kScripts) {
    const char* script = c.script;
    ObjectPtr proto;
    SQCompileError error;
    if (!CompileScript(v, script, static_cast<SQInteger>(std::strlen(script)), "test", proto, error)) {
      ADD_FAILURE() << script << ": " << error.message;
      continue;
    }
    const std::vector<SQInstruction>& code = As<SQFunctionProto>(proto)->m_Code;
    auto isCompound = [](const SQInstruction& in) {
      return in.op == kOpCompoundSet || in.op == kOpCompoundSetStatement || in.op == kOpCompound || in.op == kOpCompoundStatement;
    };
    EXPECT_EQ(std::count_if(code.begin(), code.end(), isCompound), 1) << script;
    EXPECT_EQ(std::count_if(code.begin(), code.end(), [&c](const SQInstruction& in) { return in.op == c.op; }), 1) << script;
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

// Calls `each` with the name and text of every engine test script; how many there were.
size_t ForEachTestScript(const std::function<void(const std::string& name, const std::string& source)>& each) {
  const char* data = std::getenv("VOST_TEST_DATA");
  if (!data) {
    ADD_FAILURE() << "VOST_TEST_DATA is not set";
    return 0;
  }
  size_t scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "scripts")) {
    if (entry.path().extension() != ".nut") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    each(entry.path().filename().string(), text.str());
    ++scripts;
  }
  return scripts;
}

TEST(Fuser, NoRunSpansALandingPlaceInTheTestScripts) {
  HSQUIRRELVM v = sq_open(1024);
  size_t compiled = 0;
  ForEachTestScript([&](const std::string& name, const std::string& source) {
    ObjectPtr proto;
    SQCompileError error;
    if (!CompileScript(v, source.c_str(), static_cast<SQInteger>(source.size()), "test", proto, error)) return;
    CheckRuns(As<SQFunctionProto>(proto), name);
    ++compiled;
  });
  sq_close(v);
  EXPECT_GT(compiled, 40u);
}

// The fused steps do what the plain instructions do: every test script prints the same and fails
// with the same errors (messages, call stacks, locals) either way.
TEST(Fuser, TestScriptsRunAlikeFusedAndPlain) {
  size_t scripts = ForEachTestScript([](const std::string& name, const std::string& source) {
    std::string fused = RunScript(source, name.c_str(), true);
    EXPECT_EQ(RunScript(source, name.c_str(), false), fused) << name;
  });
  EXPECT_GT(scripts, 40u);
}

// Whether any function of `p` holds a fused instruction.
bool HasFused(const SQFunctionProto* p) {
  return std::any_of(p->m_Code.begin(), p->m_Code.end(), [](const SQInstruction& in) { return IsFused(in.op); }) ||
         std::any_of(p->m_Functions.begin(), p->m_Functions.end(), [](const ObjectPtr& f) { return HasFused(As<SQFunctionProto>(f)); });
}

TEST(Fuser, TheSwitchLeavesFunctionsPlain) {
  const std::string script = "function f(n) { local s = 0; for (local i = 0; i < n; i++) s = s + i; return s }";
  for (bool fused : {true, false}) {
    HSQUIRRELVM v = sq_open(1024);
    SetFusion(v, fused);
    ObjectPtr proto;
    SQCompileError error;
    ASSERT_TRUE(CompileScript(v, script.c_str(), static_cast<SQInteger>(script.size()), "test", proto, error)) << error.message;
    EXPECT_EQ(HasFused(As<SQFunctionProto>(proto)), fused);
    sq_close(v);
  }
}
}  // namespace
