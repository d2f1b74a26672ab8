#include "sdk/base/math/SinTable.h"

#include <cmath>

namespace VostGameSDK4th::Base::Math {

int CSinTable::s_Table[512];

CSinTable::CSinTable() {
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < 512; ++i) s_Table[i] = static_cast<int>(std::sin(i * 2 * kPi / 512) * 65536);
}

namespace {
const CSinTable kSinTable;  // fills the table during static initialisation
}

}  // namespace VostGameSDK4th::Base::Math
