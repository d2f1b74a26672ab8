// Squirrel's operators on two integers and on two numbers one of which is a float, shared by the
// interpreter's fast paths and the general arithmetic: integer results are 32 bits that wrap,
// shifts take the count's low five bits; float results are 32-bit floats, as 2.2's.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/Opcodes.h"
#include <climits>
#include <cmath>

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

namespace holds_table {
// The orders (bit 0 below, 1 equal, 2 above) each comparison holds for, three bits an opcode from
// kOpEq on: one shift and mask decide any of them, with no branch on the opcode.
constexpr unsigned Orders(unsigned below, unsigned equal, unsigned above) { return below | equal << 1 | above << 2; }
constexpr unsigned kOrders = Orders(0, 1, 0) | Orders(1, 0, 1) << 3 | Orders(1, 0, 0) << 6 | Orders(1, 1, 0) << 9 |
                             Orders(0, 0, 1) << 12 | Orders(0, 1, 1) << 15;
static_assert(kOpNe == kOpEq + 1 && kOpLt == kOpEq + 2 && kOpLe == kOpEq + 3 && kOpGt == kOpEq + 4 && kOpGe == kOpEq + 5,
              "the comparisons' opcodes follow ==");
}  // namespace holds_table

// Whether a comparison opcode (==, !=, <, <=, >, >=) holds for a three-way comparison result.
[[gnu::always_inline]] inline bool OrderHolds(unsigned op, SQInteger c) {
  const unsigned order = static_cast<unsigned>((c > 0) - (c < 0) + 1);
  return (holds_table::kOrders >> (3 * (op - kOpEq) + order)) & 1;
}

// Whether a comparison opcode holds between two integers (their order as IntegerOrder gives it);
// `==` and `<`, the commonest tests (`<` the loops'), at once. `<` is marked likely: taken for
// unlikely, as a test of equality is, a loop's test went out of line and back, two jumps a turn
// (an integer loop 5 to 10 % slower in time for the same instructions).
[[gnu::always_inline]] inline bool IntegerHolds(unsigned op, SQInteger x, SQInteger y) {
  if (op == kOpEq) return x == y;
  if (op == kOpLt) [[likely]] return IntegerOrder(x, y) < 0;
  return OrderHolds(op, IntegerOrder(x, y));
}

// A number's value as a float (integers convert); false for every other type.
[[gnu::always_inline]] inline bool NumberAsFloat(const SQObject& o, SQFloat& f) {
  if (GetType(o) == OT_FLOAT) f = AsFloat(o);
  else if (GetType(o) == OT_INTEGER) f = static_cast<SQFloat>(AsInteger(o));
  else return false;
  return true;
}

// Whether `op` is one of the operators numbers with a float among them have (+ - * / %).
[[gnu::always_inline]] inline bool IsFloatArith(unsigned op) { return op >= kOpAdd && op <= kOpMod; }
// Whether `op` orders two values (<, <=, >, >=).
[[gnu::always_inline]] inline bool IsOrdering(unsigned op) { return op >= kOpLt && op <= kOpGe; }

// `x % y` on floats. Of two NaN operands the result is the positive one unless both are
// negative, as 2.2.4 gives (its other operators keep the left one here).
[[gnu::noinline]] inline SQFloat FloatModulo(SQFloat x, SQFloat y) {
  const SQFloat r = std::fmod(x, y);
  return r != r && y != y && !std::signbit(y) ? y : r;
}

// `x op y` for an operator IsFloatArith accepts: division by zero gives an infinity or a NaN.
[[gnu::always_inline]] inline SQFloat FloatArith(unsigned op, SQFloat x, SQFloat y) {
  switch (op) {
    case kOpAdd: return x + y;
    case kOpSub: return x - y;
    case kOpMul: return x * y;
    case kOpDiv: return x / y;
    default: return FloatModulo(x, y);
  }
}

// How two floats order, as -1, 0 or 1, for sorting; a NaN orders as equal to everything.
[[gnu::always_inline]] inline SQInteger FloatOrder(SQFloat x, SQFloat y) { return x < y ? -1 : x > y ? 1 : 0; }

// Whether an ordering opcode holds between two floats, as IEEE 754 has it: -0.0 and 0.0 are
// equal, and no ordering holds with a NaN.
[[gnu::always_inline]] inline bool FloatHolds(unsigned op, SQFloat x, SQFloat y) {
  switch (op) {
    case kOpLt: return x < y;
    case kOpLe: return x <= y;
    case kOpGt: return x > y;
    default: return x >= y;
  }
}

}  // namespace vost::squirrel
