#include "sdk/base/math/SinTable.h"

namespace VostGameSDK4th::Base::Math {

namespace {

// sin x by its series, summed in long double: for the angles of the table within 1e-15 of the C
// library's sine, while no sin(x) x 65536 lies within 0.001 of an integer but the exact ones (0 and
// +-65536, which it gives exactly): each truncated entry is the library's (the tests compare all 512).
constexpr double Sine(double x) {
  const long double square = static_cast<long double>(x) * x;
  long double term = x;
  long double sum = x;
  for (int n = 2; term > 1e-30L || term < -1e-30L; n += 2) {
    term = -term * square / (n * (n + 1));
    sum += term;
  }
  return static_cast<double>(sum);
}

}  // namespace

// Computed when compiled rather than by code run before main: every program has the table from its
// start, and one that never reads it does not compute or touch it.
constinit const CSinTable::Entries CSinTable::kTable = [] {
  constexpr double kPi = 3.14159265358979323846;
  Entries table{};
  for (int i = 0; i < 512; ++i) table.entries[i] = static_cast<int>(Sine(i * 2 * kPi / 512) * 65536);
  return table;
}();

}  // namespace VostGameSDK4th::Base::Math
