/*
 * Turns the application window's client size into the scale, placement matrix and full-screen fill
 * that the menus draw with.
 */
#include "game/widget/MenuScreen.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

SIZE GetMenuClientSize() {
  RECT client{0, 0, 0, 0};
  HWND window = VostGameSDK4th::Base::AppFrame::GetCurrentAppHWnd();
  if (!window || !GetClientRect(window, &client)) return SIZE{0, 0};
  return SIZE{client.right - client.left, client.bottom - client.top};
}

// Without a window the width is 0, so the scale is 0 too.
float GetMenuScale() { return static_cast<float>(GetMenuClientSize().cx) / 1280.0f; }

D3DMATRIX DesignPlacement(float x, float y, float s) {
  using namespace VostGameSDK4th::Base::Math;
  // The position is multiplied by s because the translation follows the scaling: at s = 0.5, (100,
  // 40) lands at (50, 20).
  return MatrixProduct(Scaling(s, s), Translation(x * s, y * s));
}

void FillBackBuffer(D3DCOLOR color) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (!device) return;
  const SIZE size = device->GetScreenSize();
  G3D::DrawFillRect(device, color, G3D::RECTF{0.0f, 0.0f, float(size.cx), float(size.cy)});
}
