// Squirrel's operators on two integers, shared by the interpreter's fast paths and the general
// arithmetic: 32-bit results that wrap, shifts by the count's low five bits.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/Opcodes.h"
#include <climits>

namespace vost::squirrel {

inline SQInteger WrapAdd(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) + static_cast<SQUnsignedInteger>(b));
}
inline SQInteger WrapSub(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) - static_cast<SQUnsignedInteger>(b));
}
inline SQInteger WrapMul(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) * static_cast<SQUnsignedInteger>(b));
}

// `x op y` for an arithmetic or bitwise opcode. False when `op` is no such operator or the
// division has no result (by zero, or INT_MIN by -1): the general path raises its error.
[[gnu::always_inline]] inline bool IntegerArith(unsigned op, SQInteger x, SQInteger y, SQInteger& r) {
  auto bits = [](SQInteger v) { return static_cast<SQUnsignedInteger>(v); };
  switch (op) {
    case kOpAdd: r = WrapAdd(x, y); return true;
    case kOpSub: r = WrapSub(x, y); return true;
    case kOpMul: r = WrapMul(x, y); return true;
    case kOpDiv:
      if (y == 0 || (y == -1 && x == INT_MIN)) return false;
      r = x / y;
      return true;
    case kOpMod:
      if (y == 0) return false;
      r = y == -1 ? 0 : x % y;  // INT_MIN % -1 has no C result; the remainder is 0
      return true;
    case kOpBand: r = x & y; return true;
    case kOpBor: r = x | y; return true;
    case kOpBxor: r = x ^ y; return true;
    case kOpShl: r = static_cast<SQInteger>(bits(x) << (y & 31)); return true;
    case kOpShr: r = x >> (y & 31); return true;
    case kOpUshr: r = static_cast<SQInteger>(bits(x) >> (y & 31)); return true;
    default: return false;
  }
}

// Whether an ordering opcode (<, <=, >, >=) holds for a three-way comparison result.
[[gnu::always_inline]] inline bool OrderHolds(unsigned op, SQInteger c) {
  switch (op) {
    case kOpLt: return c < 0;
    case kOpLe: return c <= 0;
    case kOpGt: return c > 0;
    default: return c >= 0;
  }
}

// Whether a comparison opcode (==, !=, <, <=, >, >=) holds between two integers.
[[gnu::always_inline]] inline bool IntegerHolds(unsigned op, SQInteger x, SQInteger y) {
  if (op == kOpEq) return x == y;
  if (op == kOpNe) return x != y;
  return OrderHolds(op, IntegerOrder(x, y));
}

}  // namespace vost::squirrel
