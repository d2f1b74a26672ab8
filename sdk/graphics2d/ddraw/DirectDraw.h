// The DirectDraw object of a window, its clipper and the registry of those objects; and the
// texture-memory query the Direct3D texture budgets use.
#pragma once

#include <vector>

#include "platform/ddraw/DDraw.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CDirectDrawClipper;

class CDirectDraw {
 public:
  explicit CDirectDraw(HWND hWnd);
  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;
  virtual ~CDirectDraw();

  bool _Initialize();
  bool SetCooperativeLevel(DWORD flags);
  bool _CreateClipper();

  HWND m_hWnd;
  IDirectDraw7* m_pDirectDraw;
  CDirectDrawClipper* m_pClipper;
  bool m_FullScreen;

 private:
  bool m_ComInitialized;
};

class CDirectDrawClipper {
 public:
  explicit CDirectDrawClipper(CDirectDraw* directDraw);
  CDirectDrawClipper(const CDirectDrawClipper&) = delete;
  CDirectDrawClipper& operator=(const CDirectDrawClipper&) = delete;
  virtual ~CDirectDrawClipper();

  IDirectDrawClipper* m_pClipper;
};

class CDirectDrawManager {
 public:
  static CDirectDrawManager& GetInstance();
  bool Initialize(HWND hWnd);
  void Finalize(HWND hWnd);
  CDirectDraw* GetDirectDraw(HWND hWnd);
  virtual ~CDirectDrawManager();

 private:
  friend class Thread::StaticInstance<CDirectDrawManager>;
  // Windows may choose the DirectDraw display changer from then on.
  CDirectDrawManager();
  std::vector<CDirectDraw*> m_List;
  Thread::CCriticalSection m_Lock;
};

// Total and free texture memory of the display card; false with the outputs untouched when no
// DirectDraw object can be had, false with both 0 when the card does not answer.
bool GetTextureMemorySize(DWORD* total, DWORD* free);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
