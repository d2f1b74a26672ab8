/*
 * Draws one frame of a wave by cutting the picture into thin strips and shifting each by a sine
 * offset. DrawWave first lets the level-bounds helpers settle the frame; failing that, it walks
 * the strips, takes amplitude and sine index from StripOf, turns them into pixels with WaveOffset
 * and draws with DrawStrip. Nothing is kept between calls, so a frame depends only on its
 * arguments.
 */
#include "sdk/graphics3d/transition/Trans3DWave.h"

#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr int kWaveStripWidth = 4;

// Whole pixels; the shift floors, so a negative sine moves at least one pixel back.
int WaveOffset(int index, int amplitude) { return (Math::CSinTable::Sin(index) * amplitude) >> 16; }

struct WaveStrip {
  int amplitude;
  int index;
};

// The old picture's swing grows with the level and the new one's shrinks. For kNew at level 256,
// strip 10 gets amplitude 768 >> 2 = 192 and index 40 - 256 = -216, so Sin is handed negative
// indexes.
WaveStrip StripOf(WavePictures pictures, int level, int k) {
  const int position = kWaveStripWidth * k;
  switch (pictures) {
    case WavePictures::kOld: return {level >> 2, position + level};
    case WavePictures::kNew: return {(1024 - level) >> 2, position - level};
    case WavePictures::kBoth: break;
  }
  // The swing peaks mid-way, where the pictures are mixed: 128 at level 256, 256 at 512, 128 again
  // at 768.
  return {(level < 512 ? level : 1024 - level) >> 1, level + 8 * k};
}

// Only the destination moves; the source stays put, so a shifted strip uncovers a gap at one end.
void DrawStrip(ITexture* picture, SIZE size, bool columns, int position, int offset, D3DCOLOR color) {
  const float p = float(position), o = float(offset);
  if (columns) {
    picture->DrawRect(RECTF{p, o, p + kWaveStripWidth, float(size.cy) + o},
                      RECTF{p, 0.0f, p + kWaveStripWidth, float(size.cy)}, color);
  } else {
    picture->DrawRect(RECTF{o, p, float(size.cx) + o, p + kWaveStripWidth},
                      RECTF{0.0f, p, float(size.cx), p + kWaveStripWidth}, color);
  }
}

std::optional<bool> WaveEnds(ITexture* oldImage, ITexture* newImage, int level, WavePictures pictures) {
  switch (pictures) {
    case WavePictures::kOld: return LeavingPictureEnds(oldImage, level);
    case WavePictures::kNew: return ArrivingPictureEnds(newImage, level);
    case WavePictures::kBoth: break;
  }
  return BothPictureEnds(oldImage, newImage, level);
}

}  // namespace

bool DrawWave(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, WavePictures pictures,
              bool columns) {
  if (!device) return false;
  if (auto ends = WaveEnds(oldImage, newImage, level, pictures)) return *ends;
  const SIZE size = (newImage ? newImage : oldImage)->GetSize();
  // Black fills those gaps; the single-picture modes skip the clear to keep the scene behind them.
  if (pictures == WavePictures::kBoth) device->ClearTarget(0xFF000000);
  const int across = columns ? size.cx : size.cy;
  // A remainder of one to three rows or columns at the far edge is not drawn.
  for (int k = 0; kWaveStripWidth * k + kWaveStripWidth <= across; ++k) {
    const WaveStrip strip = StripOf(pictures, level, k);
    const int offset = WaveOffset(strip.index, strip.amplitude);
    switch (pictures) {
      case WavePictures::kOld:
        DrawStrip(oldImage, size, columns, kWaveStripWidth * k, offset, FadeOutColor(level));
        break;
      case WavePictures::kNew:
        DrawStrip(newImage, size, columns, kWaveStripWidth * k, offset, FadeInColor(level));
        break;
      case WavePictures::kBoth:
        DrawStrip(oldImage, size, columns, kWaveStripWidth * k, offset, kOpaqueWhite);
        // Shares the old strip's offset and must follow it, to fade in on top.
        DrawStrip(newImage, size, columns, kWaveStripWidth * k, offset, FadeInColor(level));
        break;
    }
  }
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
