#include "sdk/graphics3d/transition/Trans3DFade.h"

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

FlushColorDataRecord FlushColorData;

bool CTrans3DNone::DrawDirect(CD3DDevice*, int) { return true; }

bool CTrans3DFlush::DrawDirect(CD3DDevice* device, int) {
  return device && device->ClearTarget(FlushColorData.Color);
}

bool CTrans3DFlushFade::DrawDirect(CD3DDevice* device, int level) {
  if (!device) return false;
  // Only the level's low byte reaches the alpha; the fade transition never passes 255.
  FlushColorData.FadeColor = (static_cast<uint32_t>(level) << 24) | ((FlushColorData.Red & 0xFFu) << 16) |
                             ((FlushColorData.Green & 0xFFu) << 8) | (FlushColorData.Blue & 0xFFu);
  const SIZE screen = device->GetScreenSize();
  return DrawFillRect(device, FlushColorData.FadeColor,
                      RECTF{0.0f, 0.0f, static_cast<float>(screen.cx), static_cast<float>(screen.cy)});
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
