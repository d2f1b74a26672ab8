// Instruction set of the stack machine. Jump arguments are relative to the next instruction.
#pragma once

namespace vost::squirrel {

enum SQOpcode : unsigned char {
  kOpLoadnull, kOpLoadtrue, kOpLoadfalse, kOpLoadint, kOpLoadfloat, kOpLoadk,
  kOpLoadlocal, kOpSetlocal, kOpPoplocal, kOpLoadfree, kOpLoadroot,
  kOpPop, kOpDup, kOpDup2,
  kOpGet, kOpGetk, kOpSet, kOpNewslot, kOpDelete, kOpGetname, kOpSetname, kOpGetparent,
  kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod, kOpBand, kOpBor, kOpBxor, kOpShl, kOpShr, kOpUshr,
  kOpNeg, kOpNot, kOpBnot, kOpTypeof, kOpClone, kOpResume,
  kOpEq, kOpNe, kOpLt, kOpLe, kOpGt, kOpGe, kOpIn, kOpInstanceof,
  kOpJmp, kOpJz, kOpJzk, kOpJnzk,
  kOpCall, kOpTailcall, kOpPrepcall, kOpPrepcallk, kOpReturn, kOpReturnnull,
  kOpNewtable, kOpNewarray, kOpAppend, kOpTableslot, kOpClosure, kOpNewclass, kOpClassslot,
  kOpForeach, kOpIncl, kOpIncf, kOpIncn, kOpYield, kOpPushtrap, kOpPoptrap, kOpThrow,
  kOpVargc, kOpVargv, kOpDelegate, kOpLine,
};

}  // namespace vost::squirrel
