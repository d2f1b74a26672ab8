/*
 * Cuts one texture into a grid of equal cells and draws, copies or samples a single cell. Those
 * operations get the cell from _Cell, which clamps column and row, so an index outside the grid
 * picks the nearest edge cell. Drawing uses fractional edges, while copying and sampling use whole
 * pixels. The callers check for a missing texture first, because _Cell reads its size unchecked.
 */
#include "sdk/gamebase/texture/DivideTexture.h"

#include "sdk/base/math/Matrix2D.h"

#include <algorithm>
#include <cstdint>

namespace VostGameSDK4th::GameBase {

using Base::Math::MatrixProduct;
using Base::Math::Translation;
using Base::Graphics::Graphics3D::RECTF;

// Drops the pointer without releasing the texture, so the texture's lifetime is managed elsewhere.
CDivideTexture::~CDivideTexture() {
  texture = nullptr;
  cols = 0;
  rows = 0;
}

CDivideTexture::Cell CDivideTexture::_Cell(int col, int row) {
  const int c = _Cols(), r = _Rows();
  col = std::min(std::max(col, 0), c - 1);
  row = std::min(std::max(row, 0), r - 1);
  const SIZE size = texture->GetSize();
  const float w = float(size.cx), h = float(size.cy);
  Cell cell;
  // With 100 pixels in 3 columns, column 1 runs from 33.33 to 66.67, while the whole-pixel cell
  // starts at 33 and is 33 wide. The truncated widths add up to 99, so the last pixel column
  // belongs to no whole-pixel cell.
  cell.exact = RECTF{col * w / c, row * h / r, (col + 1) * w / c, (row + 1) * h / r};
  // Widened: a grid of more cells than pixels must not overflow.
  cell.left = int(int64_t(col) * size.cx / c);
  cell.top = int(int64_t(row) * size.cy / r);
  cell.width = size.cx / c;
  cell.height = size.cy / r;
  return cell;
}

void CDivideTexture::GetCellSize(int size[2]) {
  if (!texture) {
    size[0] = size[1] = 0;
    return;
  }
  const SIZE whole = texture->GetSize();
  size[0] = whole.cx / _Cols();
  size[1] = whole.cy / _Rows();
}

bool CDivideTexture::Draw(float x, float y, DWORD color, int col, int row) {
  if (!texture) return false;
  const RECTF src = _Cell(col, row).exact;
  return texture->DrawRect(RECTF{x, y, x + (src.right - src.left), y + (src.bottom - src.top)}, src, color);
}

template <class Stem>
bool CDivideTexture::_DrawTransformed(const D3DMATRIX& matrix, float x, float y, int col, int row, Stem stem) {
  if (!texture) return false;
  const Cell cell = _Cell(col, row);
  const RECTF& src = cell.exact;
  const D3DMATRIX placed = MatrixProduct(matrix, Translation(x, y));
  const RECTF dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  // The centre is half the whole-pixel size, 16.5 for a width of 33, while the rectangles keep the
  // fractional size.
  return stem(&placed, dst, src, cell.width * 0.5f, cell.height * 0.5f);
}

bool CDivideTexture::DrawTransform(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row) {
  return _DrawTransformed(matrix, x, y, col, row, [&](const D3DMATRIX* m, RECTF dst, RECTF src, float cx, float cy) {
    return texture->DrawTransformRectCenter(m, dst, src, color, cx, cy);
  });
}

bool CDivideTexture::DrawTransform2(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row) {
  return _DrawTransformed(matrix, x, y, col, row, [&](const D3DMATRIX* m, RECTF dst, RECTF src, float cx, float cy) {
    return texture->DrawAddTransformRectCenter(m, dst, src, color, cx, cy);
  });
}

bool CDivideTexture::DrawTransform3(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row) {
  return _DrawTransformed(matrix, x, y, col, row, [&](const D3DMATRIX* m, RECTF dst, RECTF src, float cx, float cy) {
    return texture->DrawSubTransformRectCenter(m, dst, src, color, cx, cy);
  });
}

bool CDivideTexture::CopyCell(ITexture* destination, int col, int row) {
  if (!texture || !destination) return false;
  const Cell cell = _Cell(col, row);
  return destination->CopyFromTexture(texture, 0, 0, cell.left, cell.top, cell.width, cell.height);
}

DWORD CDivideTexture::GetCellPixel(int col, int row, int x, int y) {
  if (!texture) return 0;
  const Cell cell = _Cell(col, row);
  // The offset counts from the cell's corner and is not clamped: an x at or past the cell's width
  // reads beyond the cell.
  return Base::Graphics::Graphics3D::GetTexturePixel(texture, cell.left + x, cell.top + y);
}

}  // namespace VostGameSDK4th::GameBase
