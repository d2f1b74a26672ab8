#include "sdk/graphics3d/transition/Trans3DBlind.h"

#include <algorithm>

#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr int kSlatPitch = 32;

// One strip or slat as a part of the picture drawn where it lies, so the picture never moves.
// `from` and `to` run along the picture's height for rows, along its width for columns.
void DrawBand(ITexture* picture, bool rows, SIZE size, int from, int to, D3DCOLOR color) {
  const RECTF band = rows ? RECTF{0.0f, float(from), float(size.cx), float(to)}
                          : RECTF{float(from), 0.0f, float(to), float(size.cy)};
  picture->DrawSrc(band.left, band.top, band, color);
}

bool IsRows(BlindKind kind) {
  return kind == BlindKind::kRows || kind == BlindKind::kSlatsFromTop || kind == BlindKind::kSlatsFromBottom;
}
// Slats that open from the far edge (bottom or right) back toward the near one.
bool FromFarEdge(BlindKind kind) { return kind == BlindKind::kSlatsFromBottom || kind == BlindKind::kSlatsFromRight; }

void DrawStrips(ITexture* picture, SIZE size, bool rows, int level, D3DCOLOR color) {
  const int depth = level * kSlatPitch / 1024;
  const int across = rows ? size.cy : size.cx;
  for (int start = 0; start < across; start += kSlatPitch) DrawBand(picture, rows, size, start, start + depth, color);
}

// Slat k starts four units of progress after slat k - 1 and is open c units after it starts.
bool DrawSlats(ITexture* picture, SIZE size, BlindKind kind, int level, D3DCOLOR color) {
  const bool rows = IsRows(kind);
  const int across = rows ? size.cy : size.cx;
  const int slat = across >> 4;
  if (slat == 0) return false;
  const int progress = ((4 * across / slat) + slat) * level / 1024;
  for (int k = 0; k * slat < across; ++k) {
    const int open = std::min(slat, progress - 4 * k);
    if (open <= 0) break;
    const int edge = k * slat;
    if (FromFarEdge(kind)) DrawBand(picture, rows, size, across - edge - open, across - edge, color);
    else DrawBand(picture, rows, size, edge, edge + open, color);
  }
  return true;
}

}  // namespace

bool DrawBlind(CD3DDevice* device, ITexture* newImage, int level, BlindKind kind, bool fading) {
  if (!device || !newImage) return false;
  if (auto ends = ArrivingPictureEnds(newImage, level)) return *ends;
  const D3DCOLOR color = fading ? FadeInColor(level) : kOpaqueWhite;
  const SIZE size = newImage->GetSize();
  if (kind == BlindKind::kRows || kind == BlindKind::kColumns) {
    DrawStrips(newImage, size, IsRows(kind), level, color);
    return true;
  }
  return DrawSlats(newImage, size, kind, level, color);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
