#include "sdk/graphics3d/transition/Trans3DTriangleBreak.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr int kSquare = 64;
constexpr DWORD kSeed = 32143;
constexpr float kPerLevel = 0.0009765625f;  // 1 / 1024

float SinT(int angle) { return float(Math::CSinTable::Sin(angle)) / 65536.0f; }
float CosT(int angle) { return float(Math::CSinTable::Cos(angle)) / 65536.0f; }

// This effect's own turn about y (the zoom family turns the other way).
D3DXMATRIX BreakRotationY(int angle) {
  const float c = CosT(angle), s = SinT(angle);
  return D3DXMATRIX(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

// What stays fixed over one frame.
struct BreakFrame {
  const TriangleBreakStyle* style;
  int effectiveLevel;  // the motion's own level: 1024 - level for an arriving picture
  D3DCOLOR color;
  int width, height;
  float travel;  // Rmax of the burst, or the picture's diagonal for the scatter
  Math::CRandom random;
};

// Where a triangle of the square centred at (xc, yc) lands, its spin drawn already.
D3DXVECTOR3 Offset(BreakFrame& frame, int xc, int yc, DWORD direction) {
  const float level = float(frame.effectiveLevel);
  if (frame.style->motion == TriangleBreakMotion::kRandomScatter) {
    const float s = SinT(frame.effectiveLevel >> 3);
    return D3DXVECTOR3(float(xc) + CosT(int(direction)) * frame.travel * s,
                       float(yc) + SinT(int(direction)) * frame.travel * s, 0);
  }
  const int dx = xc - frame.width / 2, dy = yc - frame.height / 2;
  const float dist = std::sqrt(float(dx * dx + dy * dy));
  const float angle = dx + 1 == 0 ? 0.0f : std::atan2(float(dy), float(dx + 1));
  const float k = frame.travel - dist;
  return D3DXVECTOR3(float(xc) + std::cos(angle) * k * level * kPerLevel,
                     float(yc) + std::sin(angle) * k * level * kPerLevel, 0);
}

struct SquareCorner {
  float x, y;
};
// Upper-left, then lower-right half of a square, cut from its top-right to its bottom-left corner.
constexpr SquareCorner kTriangles[2][3] = {{{0, 0}, {64, 0}, {0, 64}}, {{64, 0}, {64, 64}, {0, 64}}};

// A square at the picture's right or bottom edge is cut there (to `cut`), so that no triangle
// shows the texture past the picture; it turns about the whole square's centre all the same.
void DrawTriangle(BreakFrame& frame, CD3DTexture* tile, const SquareCorner (&corners)[3], SquareCorner cut, int xc,
                  int yc, const RECTF& uv) {
  const int level = frame.effectiveLevel;
  const int az = int(frame.random.GetRandom() & 0x7FF) * level / 1024;
  const int ax = int(frame.random.GetRandom() & 0x1FF) * level / 1024;
  const int ay = int(frame.random.GetRandom() & 0x1FF) * level / 1024;
  const DWORD direction =
      frame.style->motion == TriangleBreakMotion::kRandomScatter ? frame.random.GetRandom() & 0x1FF : 0;
  if (!tile) return;
  const D3DXVECTOR3 to = Offset(frame, xc, yc, direction);
  using Math::MatrixProduct;
  const D3DMATRIX turned = MatrixProduct(
      MatrixProduct(MatrixProduct(Math::Translation(-32, -32), SinTableRotationX(ax)), SinTableRotationZ(az)),
      BreakRotationY(ay));
  const D3DXMATRIX m = MatrixProduct(turned, Math::Translation(to.x, to.y));
  DRAW_VERTEX vertices[3];
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3 corner(std::min(corners[i].x, cut.x), std::min(corners[i].y, cut.y), 0);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &corner, &m);
    vertices[i] = {moved.x, moved.y, 0.0f, 1.0f, frame.color, corners[i].x ? uv.right : uv.left,
                   corners[i].y ? uv.bottom : uv.top};
  }
  tile->DrawPrimitive(vertices, sizeof(DRAW_VERTEX), kDrawVertexFvf, D3DPT_TRIANGLESTRIP, 1);
}

// The squares row by row, each cut from the tile under it; a tile cursor follows the walk.
void DrawSquares(BreakFrame& frame, ITexture* picture) {
  int tileRow = 0, yOffset = 0;
  for (int top = 0; top < frame.height; top += kSquare) {
    int tileColumn = 0, xOffset = 0;
    for (int left = 0; left < frame.width; left += kSquare) {
      CD3DTexture* tile = picture->GetTexture(tileColumn, tileRow);
      RECTF uv{};
      SquareCorner cut{kSquare, kSquare};
      if (tile) {
        const SIZE textureSize = tile->GetTextureSize();
        cut = {float(std::min(kSquare, frame.width - left)), float(std::min(kSquare, frame.height - top))};
        uv = {float(xOffset) / float(textureSize.cx), float(yOffset) / float(textureSize.cy),
              (float(xOffset) + cut.x) / float(textureSize.cx), (float(yOffset) + cut.y) / float(textureSize.cy)};
      }
      for (const auto& corners : kTriangles) DrawTriangle(frame, tile, corners, cut, left + 32, top + 32, uv);
      xOffset += kSquare;
      if (tile && xOffset >= tile->GetSize().cx) {
        ++tileColumn;
        xOffset = 0;
      }
    }
    yOffset += kSquare;
    CD3DTexture* rowStart = picture->GetTexture(0, tileRow);
    if (rowStart && yOffset >= rowStart->GetSize().cy) {
      ++tileRow;
      yOffset = 0;
    }
  }
}

}  // namespace

bool DrawTriangleBreak(CD3DDevice* device, ITexture* picture, int level, const TriangleBreakStyle& style) {
  if (!device || !picture) return false;
  if (auto ends = style.arriving ? ArrivingPictureEnds(picture, level) : LeavingPictureEnds(picture, level))
    return *ends;
  BreakFrame frame{&style, style.arriving ? 1024 - level : level, kOpaqueWhite, 0, 0, 0.0f, {}};
  if (style.fading) frame.color = style.arriving ? FadeInColor(level) : FadeOutColor(level);
  const SIZE size = picture->GetSize();
  frame.width = size.cx;
  frame.height = size.cy;
  frame.random.Seed(kSeed);
  const int half = frame.width / 2;
  frame.travel = style.motion == TriangleBreakMotion::kRadialBurst
                     ? std::sqrt(float(2 * half * half))
                     : std::sqrt(float(frame.width * frame.width + frame.height * frame.height));
  device->SetRenderState(D3DCULL_NONE);
  DrawSquares(frame, picture);
  device->SetRenderState(D3DCULL_CCW);
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
