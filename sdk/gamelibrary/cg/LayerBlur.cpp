#include "sdk/gamelibrary/cg/LayerBlur.h"

#include "sdk/gamelibrary/cg/PoolTexture.h"
#include "sdk/graphics3d/Texture.h"
#include "sdk/graphics3d/transition/GaussianBlur.h"

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

namespace {

// The device states the passes read and do not set. The stretch sets every state of stage 0
// (address, filters, colour and alpha operations) before it draws, and the passes sample it
// with those; the other stages are read as they are.
G3D::CD3DDevice::PixelStates StatesThePassesRead(G3D::CD3DDevice* device) {
  G3D::CD3DDevice::PixelStates states = device->GetPixelStates();
  states.stages[0] = {};
  return states;
}

}  // namespace

G3D::CD3DTexture* CLayerBlur::Blurred(CD3DDevice* device, ITexture* picture, int blur) {
  const Inputs inputs{device, picture, G3D::ContentStamp(picture), blur, StatesThePassesRead(device)};
  // A picture whose changes cannot be told (stamp 0) is blurred on every draw.
  if (inputs.pictureStamp != 0 && inputs == m_Made && m_Target.GetContentStamp() == m_TargetStamp) return &m_Target;
  m_TargetStamp = 0;
  if (!_RunPasses(device, picture, blur)) return nullptr;
  m_Made = inputs;
  m_TargetStamp = m_Target.GetContentStamp();
  return &m_Target;
}

bool CLayerBlur::_RunPasses(CD3DDevice* device, ITexture* picture, int blur) {
  const SIZE size = picture->GetSize();
  const SIZE half{size.cx / 2, size.cy / 2};
  CPoolTexture first(device, D3DFMT_A8R8G8B8, half);
  if (!first.Get() || !_TargetOfSize(half)) return false;
  const double sigma = blur / 256.0 * 48.0;
  return G3D::GaussianBlurHorizontalStretch(device, first.Get(), picture, sigma) &&
         G3D::GaussianBlurVertical(device, &m_Target, first.Get(), sigma);
}

bool CLayerBlur::_TargetOfSize(SIZE size) {
  const SIZE made = m_Target.GetSize();
  if (m_Target.IsCreated() && made.cx == size.cx && made.cy == size.cy) return true;
  // As the pool makes its render targets.
  return m_Target.Create(int(size.cx), int(size.cy), D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true);
}

void CLayerBlur::Release() {
  m_Target.Release();
  m_TargetStamp = 0;
}

}  // namespace VostGameSDK4th::GameLibrary
