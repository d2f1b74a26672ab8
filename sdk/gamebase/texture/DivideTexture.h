// One texture viewed as a grid of equal cells: state frames of buttons, animation frames,
// digits. Draws use the exact (fractional) cell; copies and pixel reads the integer cell.
#pragma once

#include "sdk/graphics3d/Texture.h"

namespace VostGameSDK4th::GameBase {

class CDivideTexture {
 public:
  using ITexture = Base::Graphics::Graphics3D::ITexture;

  CDivideTexture() = default;
  CDivideTexture(ITexture* texture, int cols, int rows) : texture(texture), cols(cols), rows(rows) {}
  virtual ~CDivideTexture();

  // (W / cols, H / rows); (0, 0) without a texture.
  void GetCellSize(int size[2]);
  bool Draw(float x, float y, DWORD color, int col, int row);
  bool DrawTransform(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row);
  bool DrawTransform2(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row);
  bool DrawTransform3(const D3DMATRIX& matrix, float x, float y, DWORD color, int col, int row);
  // The integer cell into the destination's top-left corner.
  bool CopyCell(ITexture* destination, int col, int row);
  // A8R8G8B8 of the image pixel at (x, y) from the cell's integer origin; 0 outside the image.
  DWORD GetCellPixel(int col, int row, int x, int y);

  ITexture* texture = nullptr;
  int cols = 0;
  int rows = 0;

 private:
  struct Cell {
    Base::Graphics::Graphics3D::RECTF exact;  // the drawing rectangle
    int left, top, width, height;             // the integer cell
  };
  // A grid below 1 x 1 (settings and data files give 0) counts as one cell that way.
  int _Cols() const { return cols < 1 ? 1 : cols; }
  int _Rows() const { return rows < 1 ? 1 : rows; }
  Cell _Cell(int col, int row);
  template <class Stem>
  bool _DrawTransformed(const D3DMATRIX& matrix, float x, float y, int col, int row, Stem stem);
};

}  // namespace VostGameSDK4th::GameBase
