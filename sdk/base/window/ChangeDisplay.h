// Switching the screen's resolution and depth for full screen, and putting it back.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::AppFrame {

class IChangeDisplay {
 public:
  virtual bool ChangeDisplay(int width, int height, int bitDepth) = 0;
  virtual bool IsSupported(int width, int height, int bitDepth) = 0;
  // Puts the desktop mode back.
  virtual bool Reset() = 0;
  virtual bool IsChanged() = 0;
  virtual int GetType() = 0;
  virtual ~IChangeDisplay() = default;
};

// Through ChangeDisplaySettingsA.
class CChangeDisplayWin32API : public IChangeDisplay {
 public:
  CChangeDisplayWin32API() = default;
  bool ChangeDisplay(int width, int height, int bitDepth) override;
  bool IsSupported(int width, int height, int bitDepth) override;
  bool Reset() override;
  bool IsChanged() override { return m_IsChanged; }
  int GetType() override { return 1; }
  ~CChangeDisplayWin32API() override;

 private:
  bool m_IsChanged = false;
};

}  // namespace VostGameSDK4th::Base::AppFrame
