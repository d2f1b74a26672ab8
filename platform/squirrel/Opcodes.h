// Instruction set of the stack machine. An instruction is an opcode, two small operands `a` and
// `b` and a 32-bit `arg` (SQInstruction). Jump arguments are relative to the next instruction.
// Each opcode's comment gives its operands and its effect on the operand stack, written
// `[before] -> [after]` with the top on the right; "local n" is the frame's slot n (0 is `this`),
// "literal n" the function's literal n. The interpreter may run an instruction together with the
// ones after it (`i < n` with its jump, `x = y + 1` with its store): the effect is the same.
#pragma once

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
};

}  // namespace vost::squirrel
