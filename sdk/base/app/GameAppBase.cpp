/*
 * Gives the application a game window object, deleting the previous one first, and ignores
 * full-screen changes by default.
 */
#include "sdk/base/app/GameAppBase.h"

namespace VostGameSDK4th::Base::AppFrame {

CGameAppBase::~CGameAppBase() { Stop(); }

void CGameAppBase::CreateWindowObject() {
  DeleteWindowObject();
  SetWindowObject(new CGameWindowEx(this));
}

void CGameAppBase::OnFullScreenChanged(int) {}

}  // namespace VostGameSDK4th::Base::AppFrame
