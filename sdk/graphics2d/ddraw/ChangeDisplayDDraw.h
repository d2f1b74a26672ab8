// The display-mode changer that switches through DirectDraw's exclusive mode, falling back to
// the Win32 changer when the window has no DirectDraw object.
#pragma once

#include "sdk/base/window/ChangeDisplay.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
class CDirectDraw;
}

namespace VostGameSDK4th::Base::AppFrame {

class CChangeDisplayDDraw : public IChangeDisplay {
 public:
  CChangeDisplayDDraw();
  CChangeDisplayDDraw(const CChangeDisplayDDraw&) = delete;
  CChangeDisplayDDraw& operator=(const CChangeDisplayDDraw&) = delete;
  bool ChangeDisplay(int width, int height, int bitDepth) override;
  bool IsSupported(int width, int height, int bitDepth) override;
  bool Reset() override;
  bool IsChanged() override;
  int GetType() override { return 2; }
  ~CChangeDisplayDDraw() override;

 private:
  // The window's DirectDraw object while it still exists.
  Graphics::Graphics2D::CDirectDraw* _CurrentDirectDraw();

  HWND m_hWnd;
  Graphics::Graphics2D::CDirectDraw* m_pDirectDraw;
  bool m_IsChanged;
  CChangeDisplayWin32API m_Fallback;
};

// Lets windows choose this changer (SetChangeDisplayType with 1); done once at start-up.
void InstallChangeDisplayDDraw();

}  // namespace VostGameSDK4th::Base::AppFrame
