// 4x4 float matrices, row-major (row r, column c at 4r + c), as Direct3D lays them out.
#pragma once

namespace VostGameSDK4th::Base::Math {

void MatrixZero(float* matrix);
// out = a x b (with row vectors: a first, then b); out must be distinct from a and b.
void MatrixMultiply(float* out, const float* a, const float* b);
void CopyMatrix(float* destination, const float* source);

}  // namespace VostGameSDK4th::Base::Math
