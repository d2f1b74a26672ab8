/*
 * Clears, multiplies and copies matrices held in the caller's arrays of 16 floats.
 */
#include "sdk/base/math/Matrix.h"

#include <cstring>

namespace VostGameSDK4th::Base::Math {

void MatrixZero(float* matrix) {
  for (int i = 0; i < 16; ++i) matrix[i] = 0.0f;
}

void MatrixMultiply(float* out, const float* a, const float* b) {
  // Clears out before a and b are read, so an input sharing its array would be multiplied as
  // zeros.
  MatrixZero(out);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum = static_cast<float>(sum + a[4 * r + k] * b[4 * k + c]);
      out[4 * r + c] = sum;
    }
  }
}

void CopyMatrix(float* destination, const float* source) { std::memcpy(destination, source, 16 * sizeof(float)); }

}  // namespace VostGameSDK4th::Base::Math
