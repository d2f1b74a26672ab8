// Instruction set of the stack machine. An instruction is an opcode, two small operands `a` and
// `b` and a 32-bit `arg` (SQInstruction, eight bytes). Jump arguments are relative to the next
// instruction. Each opcode's comment gives its operands and its effect on the operand stack, written
// `[before] -> [after]` with the top on the right; "local n" is the frame's slot n (0 is `this`),
// "literal n" the function's literal n.
//
// The fused opcodes after kOpLine never come from the compiler: when a function is made, one pass
// (Fuser.h) rewrites the first instruction of a common run (`i < n` with its jump, `x = y + 1` with
// its store) into one instruction that does the whole run. Only that instruction's op, a and b
// change: a holds the run's operator, b its SQFuseFlags; how many instructions it stands for
// follows from the opcode (RunSpan). Its `arg` stays the first instruction's, and every other
// operand stays where the compiler put it, in the run's following instructions, which the fused
// instruction reads. The run's other instructions are not changed, so instruction indexes (jumps,
// line and local tables, traps, where a generator resumes) mean what they meant; no run spans an
// instruction that a jump lands on. When its values are not the plain kind it was made for, a fused
// instruction does what the first instruction does and the rest of the run follows one by one.
// Below, "local x" is local `arg`; the second operand `y` is the arg of the run's load (loadlocal,
// loadint or loadfloat: kFuseConstant, kFuseFloat say which); `d`, `dest` and jump offsets are the
// args of the run's instructions so named, a jump's relative to the instruction after the run.
#pragma once

#include <cstdint>

namespace vost::squirrel {

enum SQOpcode : unsigned char {
  kOpLoadnull,   // [] -> [null]
  kOpLoadtrue,   // [] -> [true]
  kOpLoadfalse,  // [] -> [false]
  kOpLoadint,    // arg: the integer. [] -> [arg]
  kOpLoadfloat,  // arg: the 32-bit float's bits. [] -> [float]
  kOpLoadk,      // arg: literal. [] -> [literal]
  kOpLoadlocal,  // arg: local. [] -> [local]
  kOpSetlocal,   // arg: local. [v] -> [v], local = v
  kOpPoplocal,   // arg: local. [v] -> [], local = v
  kOpLoadfree,   // arg: the closure's free variable (its copy made when the closure was). [] -> [value]
  kOpLoadroot,   // [] -> [root table]
  kOpPop,        // [v] -> []
  kOpDup,        // [v] -> [v v]
  kOpDup2,       // [a b] -> [a b a b] (the container and key a compound assignment reads and writes)
  kOpGet,        // [obj key] -> [obj[key]], through delegates and _get
  kOpGetk,       // arg: literal naming the member. [obj] -> [obj.name]
  kOpSet,        // [obj key v] -> [v], obj[key] = v (an existing slot, or _set)
  kOpNewslot,    // [obj key v] -> [v], obj[key] <- v (makes the slot; a class member is not static)
  kOpDelete,     // [obj key] -> [the value deleted]
  kOpGetname,    // arg: literal name. [] -> [this.name, else root.name]
  kOpSetname,    // arg: literal name. [v] -> [v], this.name or else root.name = v (existing slots)
  kOpGetparent,  // [obj] -> [a table's delegate or a class's base, null when none]
  // Arithmetic and bitwise operators: [a b] -> [a op b]. Integers wrap at 32 bits; a float among
  // numbers makes a 32-bit float result; strings concatenate with +; metamethods otherwise.
  kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod, kOpBand, kOpBor, kOpBxor, kOpShl, kOpShr, kOpUshr,
  kOpNeg,         // [v] -> [-v] (or _unm)
  kOpNot,         // [v] -> [!v]
  kOpBnot,        // [v] -> [~v] (integers only)
  kOpTypeof,      // [v] -> [its type name] (or _typeof)
  kOpClone,       // [v] -> [a copy] (tables, arrays, instances; _cloned)
  kOpResume,      // [generator] -> [the value it yields or returns]; runs it in this loop
  // Comparisons: [a b] -> [bool]. == and != by identity and number value; the others order
  // numbers, strings and values with _cmp.
  kOpEq, kOpNe, kOpLt, kOpLe, kOpGt, kOpGe,
  kOpIn,          // [key obj] -> [whether obj or its delegates have the slot]
  kOpInstanceof,  // [instance class] -> [bool]
  kOpJmp,         // arg: offset. Jumps; a backward jump counts a step of the step limit
  kOpJz,          // arg: offset. [v] -> [], jumps when v is false
  kOpJzk,         // arg: offset. [v] -> [v] and jumps when v is false, else [v] -> [] (&&)
  kOpJnzk,        // arg: offset. [v] -> [v] and jumps when v is true, else [v] -> [] (||)
  // Calls. arg: the number of arguments, `this` included. [f this args...] -> [result]
  kOpCall,
  kOpTailcall,    // as kOpCall for `return f(...)`: a script function reuses the caller's frame
  kOpPrepcall,    // [obj key] -> [obj[key] receiver]: the function and the `this` it runs with
  kOpPrepcallk,   // arg: literal name. [obj] -> [obj.name receiver]
  kOpReturn,      // [v] -> leaves the frame; the caller's call instruction gets v
  kOpReturnnull,  // leaves the frame; the caller gets null
  kOpNewtable,    // arg: slots to make room for. [] -> [table]
  kOpNewarray,    // arg: items to make room for. [] -> [array]
  kOpAppend,      // [array v] -> [array], v added at the end
  kOpTableslot,   // [table key v] -> [table], table[key] <- v (a table literal's slot)
  kOpClosure,     // arg: the function's nested function. [defaults... frees...] -> [closure]
  kOpNewclass,    // a: has a base, b: has attributes. [base? attributes?] -> [class]; calls _inherited
  kOpClassslot,   // a: static, b: has attributes. [class key v attributes?] -> [class]; or _newmember
  // arg: offset to the loop's end; b: local where four hidden slots start (container, position,
  // key, value). Steps the container: the next key and value into their slots, or jumps at the end.
  kOpForeach,
  kOpIncl,        // arg: local; a: decrement; b: postfix. [] -> [the old or new value], local +/- 1
  kOpIncf,        // a: decrement; b: postfix. [obj key] -> [the old or new value], obj[key] +/- 1
  kOpIncn,        // arg: literal name; a, b as kOpIncl. [] -> [value], this.name or root.name +/- 1
  kOpYield,       // [v] -> suspends the generator running in this frame; its resumer gets v
  kOpPushtrap,    // arg: offset of the catch block. An error until kOpPoptrap goes there, its value pushed
  kOpPoptrap,     // arg: how many traps of this frame to remove
  kOpThrow,       // [v] -> raises v
  kOpVargc,       // [] -> [the number of variable arguments]
  kOpVargv,       // [index] -> [that variable argument]
  kOpDelegate,    // [parent table] -> [table], the table's delegate set to parent (or none for null)
  kOpLine,        // arg: the source line starting here; tells the debug hook when one is set

  // Fused runs (see the top). `op` is an operator (kOpAdd..kOpUshr) or comparison (kOpEq..kOpGe)
  // in a; b holds SQFuseFlags where the run has choices. `op2` is the opcode of the run's own
  // operator instruction, which therefore is never rewritten: no run starts inside another. An
  // arithmetic run's tail, a chain `loadint|loadfloat d, op2` and a store `poplocal dest`, has
  // opcodes of its own, in the order plain, store, chain, both: each knows its run's length.
  // local x, load y, op: [] -> [x op y]
  kOpLocalArith,
  kOpLocalArithStore,  // ..., poplocal dest: [] -> [], local dest = x op y
  kOpLocalArithChain,  // ..., loadint|loadfloat d, op2: [] -> [(x op y) op2 d]
  kOpLocalArithChainStore,  // ..., loadint|loadfloat d, op2, poplocal dest: [] -> [], local dest = that
  // local x, load y, op, jz|jzk|jnzk d: [] -> [] and jumps when (x op y) is false, or true with
  // kFuseJumpIfHolds; with kFuseKeepsValue the value stays when it jumps (the && and || forms)
  kOpLocalCompare,
  // loadint|loadfloat arg, op: [v] -> [v op arg]
  kOpConstArith,
  kOpConstArithStore,  // ..., poplocal dest: [v] -> [], local dest = v op arg
  // loadint|loadfloat arg, op, jz d: [v] -> [], jumps when (v op arg) is false
  kOpConstCompare,
  // a: op; op, then a tail (without one it is no run):
  kOpStackArithStore,  // poplocal dest: [x y] -> [], local dest = x op y
  kOpStackArithChain,  // loadint d, op2: [x y] -> [(x op y) op2 d]
  kOpStackArithChainStore,  // loadint d, op2, poplocal dest: [x y] -> [], local dest = that
  // a: op; loadlocal arg, op: [v] -> [v op x]
  kOpArithLocal,
  // a: op; op, jz d: [x y] -> [], jumps when (x op y) is false
  kOpCompareJump,
  // arg: offset back to a loop's test `loadlocal x, load y, op, jz`, whose jump lands after this
  // one; a: op; b as for y (x and y are the test's operands, read there). Jumps back and runs that
  // test: into the loop body after the test when (x op y) holds, on with the next instruction when not
  kOpLoop,
  // incl arg (a and b as kOpIncl's), pop: [] -> [], local x +/- 1
  kOpInclStatement,
  // loadlocal arg, get: [obj] -> [obj[x]]
  kOpLocalIndex,
  // loadlocal arg, loadlocal c, get: [] -> [x[local c]]
  kOpLocalIndexLocal,
  // loadlocal arg, getk c: [] -> [x.(literal c)]
  kOpLocalGetk,
  // loadlocal arg, loadk c: [] -> [x literal]
  kOpLocalLoadk,
  // loadlocal arg, loadlocal c: [] -> [x local]
  kOpLoadlocal2,
  // loadlocal arg, prepcallk c: [] -> [x.(literal c) x]
  kOpLocalPrepcallk,
  // a: kOpSet or kOpNewslot; that, pop: [obj key v] -> []
  kOpSetStatement,
  // dup2, get: [obj key] -> [obj key obj[key]]
  kOpDup2Get,
  // a: op; dup2, get, load y, op, set: [obj key] -> [obj[key] op y], the slot set to it
  kOpCompoundSet,
  kOpCompoundSetStatement,  // ..., pop: [obj key] -> [], the slot set
  // get, get: [a b i] -> [a[b[i]]]
  kOpGetGet,
  // getname arg, loadlocal 0: [] -> [name this]
  kOpGetnameThis,
  // setname arg, pop: [v] -> []
  kOpSetnameStatement,
  // call arg, pop: [f this args...] -> [] (the call as a statement)
  kOpCallStatement,
};

// What a fused instruction's b says about its run.
enum SQFuseFlags : uint8_t {
  kFuseConstant = 1,  // the second operand is a constant
  kFuseFloat = 2,  // that constant is a float's bits
  kFuseJumpIfHolds = 4,  // the run's jump is taken when the comparison holds (jnzk)
  kFuseKeepsValue = 8,  // the comparison's value stays when the jump is taken (jzk, jnzk)
  kFuseChainFloat = 16,  // the chain's constant is a float's bits (kOpLocalArithChain*)
};

constexpr bool IsFused(unsigned op) { return op > kOpLine; }
// How many instructions a fused opcode stands for. A constant per opcode: the interpreter steps
// past a run without reading its length, so where the next instruction lies waits for no load.
constexpr unsigned RunSpan(unsigned op) {
  switch (op) {
    case kOpLoop: return 1;
    case kOpLocalArith:
    case kOpConstArithStore:
    case kOpConstCompare:
    case kOpStackArithChain:
    case kOpLocalIndexLocal: return 3;
    case kOpLocalArithStore:
    case kOpLocalCompare:
    case kOpStackArithChainStore: return 4;
    case kOpLocalArithChain:
    case kOpCompoundSet: return 5;
    case kOpLocalArithChainStore:
    case kOpCompoundSetStatement: return 6;
    default: return 2;
  }
}

}  // namespace vost::squirrel
