/*
 * Creates and releases the Direct3D object of the application's current window and passes the
 * frame operations on to its device. Each operation fetches the device anew through the linked
 * object and answers false when there is none. BeginScene, PresentRect and Present also start a
 * restore when they fail on a lost device.
 */
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {
CD3DDevice* DeviceOf(CDirect3D8* direct3D) { return direct3D ? direct3D->m_Device : nullptr; }
}  // namespace

CDirect3DDrawFrame::CDirect3DDrawFrame() : m_hWnd(nullptr), m_Direct3D8(nullptr) { CreateDirect3D(); }

CDirect3DDrawFrame::~CDirect3DDrawFrame() { ReleaseDirect3D(); }

void CDirect3DDrawFrame::ReleaseDirect3D() {
  if (m_hWnd) CDirect3D8Manager::Finalize(m_hWnd);
  m_hWnd = nullptr;
  m_Direct3D8 = nullptr;
}

bool CDirect3DDrawFrame::CreateDirect3D() {
  m_hWnd = AppFrame::GetCurrentAppHWnd();
  // Initialize refuses a window that already has a Direct3D object, so the link is set only to one
  // made by this call.
  if (m_hWnd && CDirect3D8Manager::Initialize(m_hWnd)) m_Direct3D8 = CDirect3D8Manager::GetDirect3D8(m_hWnd);
  return m_Direct3D8 != nullptr;
}

bool CDirect3DDrawFrame::Clear(D3DCOLOR color) {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  // The depth buffer is cleared to 1.0, the far end of its range, and only if the colour clear
  // succeeded.
  return device && device->ClearTarget(color) && device->ClearZBuffer(1.0f);
}

bool CDirect3DDrawFrame::_RecoverOnFailure(bool succeeded) {
  if (succeeded) return true;
  // Both calls are virtual, so overrides in a derived frame take part in the recovery.
  if (IsDeviceLost()) RestoreDevice();
  return false;
}

bool CDirect3DDrawFrame::BeginScene() {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  return device && _RecoverOnFailure(device->BeginScene());
}

bool CDirect3DDrawFrame::EndScene() {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  // A failure is only reported here; the restore is left to the next BeginScene or Present that
  // fails.
  return device && device->EndScene();
}

bool CDirect3DDrawFrame::PresentRect(int left, int top, int right, int bottom) {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  return device && _RecoverOnFailure(device->PresentRect(left, top, right, bottom));
}

bool CDirect3DDrawFrame::Present() {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  return device && _RecoverOnFailure(device->Present());
}

bool CDirect3DDrawFrame::IsDeviceLost() {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  return device && device->IsDeviceLost();
}

bool CDirect3DDrawFrame::RestoreDevice() {
  CD3DDevice* device = DeviceOf(m_Direct3D8);
  return device && device->RestoreDevice();
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
