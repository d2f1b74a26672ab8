// The per-window object through which the application drives Direct3D: it creates the
// window's Direct3D object, capabilities and device, and runs the frame operations with the
// lost-device recovery built in.
#pragma once

#include "platform/d3d8/D3D8.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CDirect3D8;

class CDirect3DDrawFrame {
 public:
  // For the calling thread's window.
  CDirect3DDrawFrame();
  CDirect3DDrawFrame(const CDirect3DDrawFrame&) = delete;
  CDirect3DDrawFrame& operator=(const CDirect3DDrawFrame&) = delete;

  // Clears the colour, then the depth buffer: false on this device, which has none.
  virtual bool Clear(D3DCOLOR color);
  virtual bool BeginScene();
  virtual bool EndScene();
  virtual bool PresentRect(int left, int top, int right, int bottom);
  virtual bool Present();
  virtual bool IsDeviceLost();
  virtual bool RestoreDevice();
  virtual ~CDirect3DDrawFrame();

  CDirect3D8* GetDirect3D8() const { return m_Direct3D8; }
  // A window-size change: the window's Direct3D goes and the links are cleared, then the frame
  // links to the calling thread's window again and creates its Direct3D (false when refused).
  void ReleaseDirect3D();
  bool CreateDirect3D();

 private:
  // A failure with the device lost starts the restore at once; the operation stays false.
  bool _RecoverOnFailure(bool succeeded);

  HWND m_hWnd;
  CDirect3D8* m_Direct3D8;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
