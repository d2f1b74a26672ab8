// Instruction set of the stack machine. An instruction is an opcode, two small operands `a` and
// `b` and a 32-bit `arg` (SQInstruction, eight bytes). Jump arguments are relative to the next
// instruction. Each opcode's comment gives its operands and its effect on the operand stack, written
// `[before] -> [after]` with the top on the right; "local n" is the frame's slot n (0 is `this`),
// "literal n" the function's literal n. One list names the opcodes, in their order, for the enum,
// the interpreter's handler table and OpcodeName.
//
// The fused opcodes after kOpLine never come from the compiler: when a function is made, one pass
// (Fuser.h) rewrites the first instruction of a common run (`i < n` with its jump, `x = y + 1` with
// its store) into one instruction that does the whole run. Only that instruction's op, a and b
// change: a holds the run's operator, b its SQFuseFlags. Its `arg` stays the first instruction's,
// and every other operand stays where the compiler put it, in the run's following instructions,
// which the fused instruction reads. The run's other instructions are not changed, so instruction
// indexes (jumps, line and local tables, traps, where a generator resumes) mean what they meant; no
// run spans an instruction that a jump lands on. When its values are not the plain kind it was made
// for, a fused instruction does what the first instruction does and the rest of the run follows one
// by one. One table (VOST_SQ_FUSED_RUNS) gives each run's instructions as SQRunParts: the pass
// matches runs by it, RunSpan counts it, and the handlers find each operand at its part (RunPartAt).
#pragma once

#include <cstdint>
#include <iterator>

namespace vost::squirrel {

// X(name) for each plain opcode, in order: the enum's kOp##name.
#define VOST_SQ_PLAIN_OPCODES(X)                                                                         \
  X(Loadnull)     /* [] -> [null] */                                                                     \
  X(Loadtrue)     /* [] -> [true] */                                                                     \
  X(Loadfalse)    /* [] -> [false] */                                                                    \
  X(Loadint)      /* arg: the integer. [] -> [arg] */                                                    \
  X(Loadfloat)    /* arg: the 32-bit float's bits. [] -> [float] */                                      \
  X(Loadk)        /* arg: literal. [] -> [literal] */                                                    \
  X(Loadlocal)    /* arg: local. [] -> [local] */                                                        \
  X(Setlocal)     /* arg: local. [v] -> [v], local = v */                                                \
  X(Poplocal)     /* arg: local. [v] -> [], local = v */                                                 \
  X(Loadfree)     /* arg: the closure's free variable (its copy made when the closure was). [] -> [value] */ \
  X(Loadroot)     /* [] -> [root table] */                                                               \
  X(Pop)          /* [v] -> [] */                                                                        \
  X(Dup)          /* [v] -> [v v] */                                                                     \
  X(Dup2)         /* [a b] -> [a b a b] (the container and key a compound assignment reads and writes) */ \
  X(Get)          /* [obj key] -> [obj[key]], through delegates and _get */                              \
  X(Getk)         /* arg: literal naming the member. [obj] -> [obj.name] */                              \
  X(Set)          /* [obj key v] -> [v], obj[key] = v (an existing slot, or _set) */                     \
  X(Newslot)      /* [obj key v] -> [v], obj[key] <- v (makes the slot; a class member is not static) */ \
  X(Delete)       /* [obj key] -> [the value deleted] */                                                 \
  X(Getname)      /* arg: literal name. [] -> [this.name, else root.name] */                             \
  X(Setname)      /* arg: literal name. [v] -> [v], this.name or else root.name = v (existing slots) */  \
  X(Getparent)    /* [obj] -> [a table's delegate or a class's base, null when none] */                  \
  /* Arithmetic and bitwise operators: [a b] -> [a op b]. Integers wrap at 32 bits; a float among */     \
  /* numbers makes a 32-bit float result; strings concatenate with +; metamethods otherwise. */           \
  X(Add) X(Sub) X(Mul) X(Div) X(Mod) X(Band) X(Bor) X(Bxor) X(Shl) X(Shr) X(Ushr)                        \
  X(Neg)          /* [v] -> [-v] (or _unm) */                                                            \
  X(Not)          /* [v] -> [!v] */                                                                      \
  X(Bnot)         /* [v] -> [~v] (integers only) */                                                      \
  X(Typeof)       /* [v] -> [its type name] (or _typeof) */                                              \
  X(Clone)        /* [v] -> [a copy] (tables, arrays, instances; _cloned) */                             \
  X(Resume)       /* [generator] -> [the value it yields or returns]; runs it in this loop */            \
  /* Comparisons: [a b] -> [bool]. == and != by identity and number value; the others order */           \
  /* numbers, strings and values with _cmp. */                                                           \
  X(Eq) X(Ne) X(Lt) X(Le) X(Gt) X(Ge)                                                                    \
  X(In)           /* [key obj] -> [whether obj or its delegates have the slot] */                        \
  X(Instanceof)   /* [instance class] -> [bool] */                                                       \
  X(Jmp)          /* arg: offset. Jumps; a backward jump counts a step of the step limit */              \
  X(Jz)           /* arg: offset. [v] -> [], jumps when v is false */                                    \
  X(Jzk)          /* arg: offset. [v] -> [v] and jumps when v is false, else [v] -> [] (&&) */           \
  X(Jnzk)         /* arg: offset. [v] -> [v] and jumps when v is true, else [v] -> [] (||) */            \
  /* Calls. arg: the number of arguments, `this` included. [f this args...] -> [result] */               \
  X(Call)                                                                                                \
  X(Tailcall)     /* as Call for `return f(...)`: a script function reuses the caller's frame */         \
  X(Prepcall)     /* [obj key] -> [obj[key] receiver]: the function and the `this` it runs with */       \
  X(Prepcallk)    /* arg: literal name. [obj] -> [obj.name receiver] */                                  \
  X(Return)       /* [v] -> leaves the frame; the caller's call instruction gets v */                    \
  X(Returnnull)   /* leaves the frame; the caller gets null */                                           \
  X(Newtable)     /* arg: slots to make room for. [] -> [table] */                                       \
  X(Newarray)     /* arg: items to make room for. [] -> [array] */                                       \
  X(Append)       /* [array v] -> [array], v added at the end */                                         \
  X(Tableslot)    /* [table key v] -> [table], table[key] <- v (a table literal's slot) */               \
  X(Closure)      /* arg: the function's nested function. [defaults... frees...] -> [closure] */        \
  X(Newclass)     /* a: has a base, b: has attributes. [base? attributes?] -> [class]; calls _inherited */ \
  X(Classslot)    /* a: static, b: has attributes. [class key v attributes?] -> [class]; or _newmember */ \
  /* arg: offset to the loop's end; b: local where four hidden slots start (container, position, */      \
  /* key, value). Steps the container: the next key and value into their slots, or jumps at the end. */ \
  X(Foreach)                                                                                             \
  X(Incl)         /* arg: local; a: decrement; b: postfix. [] -> [the old or new value], local +/- 1 */  \
  X(Incf)         /* a: decrement; b: postfix. [obj key] -> [the old or new value], obj[key] +/- 1 */    \
  X(Incn)         /* arg: literal name; a, b as Incl. [] -> [value], this.name or root.name +/- 1 */     \
  /* a: the operator (kOpAdd..kOpMod). [obj key v] -> [obj[key] op v], the slot set to it: a compound */ \
  /* assignment's get, operator and set at once, after its value has run */                            \
  X(Compound)                                                                                            \
  X(Yield)        /* [v] -> suspends the generator running in this frame; its resumer gets v */         \
  X(Pushtrap)     /* arg: offset of the catch block. An error until Poptrap goes there, its value pushed */ \
  X(Poptrap)      /* arg: how many traps of this frame to remove */                                      \
  X(Throw)        /* [v] -> raises v */                                                                  \
  X(Vargc)        /* [] -> [the number of variable arguments] */                                         \
  X(Vargv)        /* [index] -> [that variable argument] */                                              \
  X(Delegate)     /* [parent table] -> [table], the table's delegate set to parent (or none for null) */ \
  X(Line)         /* arg: the source line starting here; tells the debug hook when one is set */

// The instructions of a fused run, each by what it may be and what it tells the fused instruction.
enum SQRunPart : uint8_t {
  kPartLocal,         // loadlocal x: the run's first operand, local `arg`
  kPartThis,          // loadlocal 0
  kPartKey,           // loadlocal c: a second local
  kPartOperand,       // loadlocal, loadint or loadfloat y, the second operand (kFuseConstant, kFuseFloat)
  kPartIntOperand,    // loadlocal or loadint y (kFuseConstant)
  kPartConstant,      // loadint or loadfloat, a run's first (kFuseFloat)
  kPartChainConstant, // loadint or loadfloat d before op2 (kFuseChainFloat)
  kPartIntChain,      // loadint d before op2
  kPartArith,         // op, an arithmetic operator, into a
  kPartCompare,       // op, a comparison, into a
  kPartOp2,           // op2, an arithmetic operator left where it is (a chain's)
  kPartOuterOp,       // op2, an arithmetic operator left where it is, taking the run's first local on its left
  kPartJz,            // jz d
  kPartCondJump,      // jz, jzk or jnzk d (kFuseKeepsValue, kFuseJumpIfHolds)
  kPartStore,         // poplocal dest, a run's last
  kPartPop,           // pop, a statement's value dropped
  kPartGet,           // get
  kPartGetk,          // getk c
  kPartLoadk,         // loadk c
  kPartLocalAgain,    // loadlocal of the run's first local once more
  kPartGetkAgain,     // getk of the literal the run's loadk loads
  kPartPrepcallk,     // prepcallk c
  kPartDup2,          // dup2
  kPartSet,           // set
  kPartStoreSlot,     // set or newslot, into a
  kPartSlotStore,     // set or newslot, left where it is (a, the run's operator, taken)
  kPartDelete,        // delete
  kPartIncl,          // incl (its a, decrement, kept)
  kPartCompound,      // compound (its a, the operator, kept)
  kPartGetname,       // getname
  kPartSetname,       // setname
  kPartCall,          // call
  // jmp back to a loop's test, a kOpLocalCompare run on an integer operand ending in jz, whose jump
  // lands right after this one
  kPartLoopBack,
};

// X(name, parts...) for each fused opcode, in order after the plain ones: its run's instructions.
// Among the runs that start at an instruction the pass takes the longest. `op` is an operator
// (kOpAdd..kOpUshr) or comparison (kOpEq..kOpGe), in a; `op2` the opcode of the run's own operator
// instruction, which therefore is never rewritten: no run starts inside another.
#define VOST_SQ_FUSED_RUNS(X)                                                                                 \
  X(LocalArith, kPartLocal, kPartOperand, kPartArith) /* [] -> [x op y] */                                    \
  X(LocalArithStore, kPartLocal, kPartOperand, kPartArith, kPartStore) /* [] -> [], local dest = x op y */    \
  X(LocalArithChain, kPartLocal, kPartOperand, kPartArith, kPartChainConstant, kPartOp2) /* [] -> [(x op y) op2 d] */ \
  X(LocalArithChainStore, kPartLocal, kPartOperand, kPartArith, kPartChainConstant, kPartOp2, kPartStore)     \
  /* x op2 (c op y), with c a second local: `s + (i ^ j)`, `s = (s + (i ^ j)) & 0xFFFF` */                   \
  X(LocalOuterArith, kPartLocal, kPartKey, kPartIntOperand, kPartArith, kPartOuterOp) /* [] -> [x op2 (c op y)] */ \
  X(LocalOuterArithStore, kPartLocal, kPartKey, kPartIntOperand, kPartArith, kPartOuterOp, kPartStore)        \
  X(LocalOuterArithChainStore, kPartLocal, kPartKey, kPartIntOperand, kPartArith, kPartOuterOp, kPartIntChain, kPartOp2, kPartStore) \
  /* [] -> [] and jumps when (x op y) is false, or true with kFuseJumpIfHolds; with kFuseKeepsValue */       \
  /* the value stays when it jumps (the && and || forms) */                                                   \
  X(LocalCompare, kPartLocal, kPartOperand, kPartCompare, kPartCondJump)                                      \
  X(LocalCompareValue, kPartLocal, kPartOperand, kPartCompare) /* [] -> [x op y], a bool (a jump lands after) */ \
  X(ConstArith, kPartConstant, kPartArith) /* [v] -> [v op arg] */                                            \
  X(ConstLocalArith, kPartConstant, kPartKey, kPartArith) /* [] -> [arg op local c], `1023 - k`, `2 * x` */  \
  X(ConstArithStore, kPartConstant, kPartArith, kPartStore) /* [v] -> [], local dest = v op arg */            \
  X(ConstCompare, kPartConstant, kPartCompare, kPartJz) /* [v] -> [], jumps when (v op arg) is false */       \
  X(StackArithStore, kPartArith, kPartStore) /* [x y] -> [], local dest = x op y */                           \
  X(StackArithChain, kPartArith, kPartIntChain, kPartOp2) /* [x y] -> [(x op y) op2 d] */                     \
  X(StackArithChainStore, kPartArith, kPartIntChain, kPartOp2, kPartStore)                                    \
  X(ArithLocal, kPartLocal, kPartArith) /* [v] -> [v op x] */                                                 \
  X(CompareJump, kPartCompare, kPartJz) /* [x y] -> [], jumps when (x op y) is false */                       \
  /* a: the test's op; b: its flags. Runs the test: into the loop body after it when (x op y) */             \
  /* holds, on with the next instruction when not */                                                          \
  X(Loop, kPartLoopBack)                                                                                      \
  X(InclStatement, kPartIncl, kPartPop) /* [] -> [], local x +/- 1 */                                         \
  X(LocalIndex, kPartLocal, kPartGet) /* [obj] -> [obj[x]] */                                                 \
  X(LocalIndexLocal, kPartLocal, kPartKey, kPartGet) /* [] -> [x[local c]] */                                 \
  X(LocalGetk, kPartLocal, kPartGetk) /* [] -> [x.(literal c)] */                                             \
  X(LocalLoadk, kPartLocal, kPartLoadk) /* [] -> [x literal] */                                               \
  X(Loadlocal2, kPartLocal, kPartKey) /* [] -> [x local], before a call or a third local not indexed */      \
  X(LocalPrepcallk, kPartLocal, kPartPrepcallk) /* [] -> [x.(literal c) x] */                                 \
  /* `s += t.x`, `s = s + t.x`: a local and a second local's named slot, the result into a local */          \
  X(LocalFieldArithStore, kPartLocal, kPartKey, kPartGetk, kPartArith, kPartStore) /* [] -> [] */            \
  X(SetStatement, kPartStoreSlot, kPartPop) /* [obj key v] -> [] */                                           \
  X(Dup2Get, kPartDup2, kPartGet) /* [obj key] -> [obj key obj[key]] */                                       \
  /* y a local or an integer: [obj key] -> [obj[key] op y], the slot set to it */                             \
  X(CompoundSet, kPartDup2, kPartGet, kPartIntOperand, kPartArith, kPartSet)                                  \
  X(CompoundSetStatement, kPartDup2, kPartGet, kPartIntOperand, kPartArith, kPartSet, kPartPop)               \
  /* `x.name = x.name op y` on a number in a table's own slot or an instance's field: [] -> [] */            \
  X(FieldArithStatement, kPartLocal, kPartLoadk, kPartLocalAgain, kPartGetkAgain, kPartOperand, kPartArith, kPartSet, kPartPop) \
  X(CompoundStatement, kPartCompound, kPartPop) /* [obj key v] -> [] */                                       \
  /* `t.x <- i & 0xFF`, `t.n = a + b`: a local's named slot made or set from an operation on a */            \
  /* local and a local or an integer, nothing pushed: [] -> [] */                                            \
  X(FieldStoreArithStatement, kPartLocal, kPartLoadk, kPartKey, kPartIntOperand, kPartArith, kPartSlotStore, kPartPop) \
  X(FieldDeleteStatement, kPartLocal, kPartLoadk, kPartDelete, kPartPop) /* `delete t.x`: [] -> [] */          \
  X(GetGet, kPartGet, kPartGet) /* [a b i] -> [a[b[i]]] */                                                    \
  X(GetnameThis, kPartGetname, kPartThis) /* [] -> [name this] */                                             \
  X(SetnameStatement, kPartSetname, kPartPop) /* [v] -> [] */                                                 \
  X(CallStatement, kPartCall, kPartPop) /* [f this args...] -> [] (the call as a statement) */                \
  X(CallStore, kPartCall, kPartStore) /* [f this args...] -> [], local dest = the result */

#define VOST_SQ_OPCODE_ENUM(name, ...) kOp##name,
enum SQOpcode : unsigned char {
  VOST_SQ_PLAIN_OPCODES(VOST_SQ_OPCODE_ENUM)
  VOST_SQ_FUSED_RUNS(VOST_SQ_OPCODE_ENUM)
  kOpcodeCount
};
#undef VOST_SQ_OPCODE_ENUM

constexpr SQOpcode kFirstFused = static_cast<SQOpcode>(kOpLine + 1);

// What a fused instruction's b says about its run.
enum SQFuseFlags : uint8_t {
  kFuseConstant = 1,  // the second operand is a constant
  kFuseFloat = 2,  // that constant is a float's bits
  kFuseJumpIfHolds = 4,  // the run's jump is taken when the comparison holds (jnzk)
  kFuseKeepsValue = 8,  // the comparison's value stays when the jump is taken (jzk, jnzk)
  kFuseChainFloat = 16,  // the chain's constant is a float's bits (kOpLocalArithChain*)
};

constexpr bool IsFused(unsigned op) { return op >= kFirstFused; }

// A fused opcode's run, from its row of VOST_SQ_FUSED_RUNS.
struct SQRunLayout {
  static constexpr unsigned kMaxSpan = 8;
  SQOpcode op;
  unsigned span;  // how many instructions the run takes
  SQRunPart parts[kMaxSpan];
};

namespace run_table {
template <unsigned N>
constexpr SQRunLayout Layout(SQOpcode op, const SQRunPart (&parts)[N]) {
  static_assert(N >= 1 && N <= SQRunLayout::kMaxSpan, "a run takes one to kMaxSpan instructions");
  SQRunLayout layout{op, N, {}};
  for (unsigned k = 0; k < N; ++k) layout.parts[k] = parts[k];
  return layout;
}
#define VOST_SQ_RUN_LAYOUT(name, ...) Layout(kOp##name, {__VA_ARGS__}),
inline constexpr SQRunLayout kLayouts[] = {VOST_SQ_FUSED_RUNS(VOST_SQ_RUN_LAYOUT)};
#undef VOST_SQ_RUN_LAYOUT
}  // namespace run_table

// The run of fused opcode `op`; a plain opcode has none (a build error where asked at compile time).
constexpr const SQRunLayout& RunLayout(unsigned op) {
  if (!IsFused(op) || op >= kOpcodeCount) throw "a plain opcode has no run";
  return run_table::kLayouts[op - kFirstFused];
}
// How many instructions a fused opcode stands for. A constant per opcode: the interpreter steps
// past a run without reading its length, so where the next instruction lies waits for no load.
constexpr unsigned RunSpan(unsigned op) { return RunLayout(op).span; }
template <unsigned op>
inline constexpr unsigned kRunSpan = RunSpan(op);

// Where in fused opcode `op`'s run its first instruction of `part` lies; a build error where the run
// has no such part.
constexpr unsigned RunPartAt(unsigned op, SQRunPart part) {
  const SQRunLayout& layout = RunLayout(op);
  for (unsigned k = 0; k < layout.span; ++k)
    if (layout.parts[k] == part) return k;
  throw "the run has no such part";
}
constexpr bool RunHas(unsigned op, SQRunPart part) {
  const SQRunLayout& layout = RunLayout(op);
  for (unsigned k = 0; k < layout.span; ++k)
    if (layout.parts[k] == part) return true;
  return false;
}
template <unsigned op, SQRunPart part>
inline constexpr unsigned kRunPartAt = RunPartAt(op, part);

namespace run_table {
// A closing store is a run's last instruction: the handlers find the local it writes just before
// the instruction after the run.
constexpr bool StoresLast() {
  for (const SQRunLayout& layout : kLayouts)
    for (unsigned k = 0; k + 1 < layout.span; ++k)
      if (layout.parts[k] == kPartStore) return false;
  return true;
}
static_assert(StoresLast());
static_assert(std::size(kLayouts) == kOpcodeCount - kFirstFused);
#define VOST_SQ_OPCODE_NAME(name, ...) #name,
inline constexpr const char* kNames[] = {VOST_SQ_PLAIN_OPCODES(VOST_SQ_OPCODE_NAME) VOST_SQ_FUSED_RUNS(VOST_SQ_OPCODE_NAME)};
#undef VOST_SQ_OPCODE_NAME
static_assert(std::size(kNames) == kOpcodeCount);
}  // namespace run_table

// The opcode's name without its kOp ("Loadnull", "LocalArith"), for messages and tests.
constexpr const char* OpcodeName(unsigned op) { return op < kOpcodeCount ? run_table::kNames[op] : "?"; }

}  // namespace vost::squirrel
