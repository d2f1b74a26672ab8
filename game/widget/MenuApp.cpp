#include "game/widget/MenuApp.h"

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

float GetMenuScale() { return static_cast<float>(GetMenuClientSize().cx) / 1280.0f; }

int GetMenuConfigInt(IMenuApp* app, int index, int fallback) {
  return app ? app->GetConfigData().ConfigData[index] : fallback;
}

bool LoadScenePicture(G3D::CTextureMulti& texture, const char* file, const VostGameSDK4th::Base::File::FileAsker& asker) {
  return texture.CreateSharedFromFile(file, kScenePictureFormat, kScenePicturePool, false, asker);
}

void LoadScenePictures(std::initializer_list<G3D::CTextureMulti*> pictures, const ScenePictureFiles& files,
                       const VostGameSDK4th::Base::File::FileAsker& asker) {
  size_t index = 0;
  for (G3D::CTextureMulti* picture : pictures) LoadScenePicture(*picture, files.at(index++).c_str(), asker);
}

void FillBackBuffer(D3DCOLOR color) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (!device) return;
  const SIZE size = device->GetScreenSize();
  G3D::DrawFillRect(device, color, G3D::RECTF{0.0f, 0.0f, float(size.cx), float(size.cy)});
}

D3DMATRIX DesignPlacement(float x, float y, float s) {
  using namespace VostGameSDK4th::Base::Math;
  return MatrixProduct(Scaling(s, s), Translation(x * s, y * s));
}
