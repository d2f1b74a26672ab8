/*
 * Polls the Windows keyboard once per Update and answers key queries from two stored snapshots,
 * the current one and the one before. CKeyboardWin32API takes the snapshots and finds pushes and
 * releases by comparing them, so Update should run once per frame. CKeyboard owns such an object
 * and forwards to it, answering false or 0 after Release.
 */
#include "sdk/base/input/Keyboard.h"

#include "sdk/base/app/AppManager.h"

#include <cstring>

namespace VostGameSDK4th::Base::Input {
namespace {

AppFrame::IWindow* CurrentWindow() {
  AppFrame::IAppBase* app = AppFrame::CAppManager::GetInstance()->GetAppBase();
  return app ? app->GetWindow() : nullptr;
}

// Key code 1 is always the primary mouse button.
int PhysicalKey(int key) {
  if ((key == VK_LBUTTON || key == VK_RBUTTON) && GetSystemMetrics(SM_SWAPBUTTON))
    return key == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
  return key;
}

}  // namespace

CKeyboardWin32API::CKeyboardWin32API() : m_pWindow(CurrentWindow()), m_Current(0) { ClearSnapshots(); }

void CKeyboardWin32API::ClearSnapshots() {
  m_Current = 0;
  std::memset(m_State, 0, sizeof(m_State));
}

bool CKeyboardWin32API::Update() {
  m_Guard.Expire();
  // Both snapshots are wiped, so a key held while the window goes inactive gives no release, and
  // if still down on return it reads as pushed again.
  if (m_pWindow && !m_pWindow->IsActive()) {
    ClearSnapshots();
    return true;
  }
  // Flipping between 0 and 1 turns the last snapshot into the previous one and lets the older be
  // overwritten.
  m_Current ^= 1;
  if (!GetKeyboardState(m_State[m_Current])) {
    ClearSnapshots();
    return false;
  }
  return true;
}

bool CKeyboardWin32API::Down(int snapshot, int key) {
  if (key < 0 || key > 255) return false;
  // The high bit means down; the low bit holds the toggle state, as for Caps Lock, and is masked
  // out.
  return (m_State[snapshot][PhysicalKey(key)] & 0x80) != 0;
}

bool CKeyboardWin32API::IsDown(int key) { return !IsGuard() && Down(m_Current, key); }
bool CKeyboardWin32API::IsPush(int key) { return !IsGuard() && !Down(m_Current ^ 1, key) && Down(m_Current, key); }
bool CKeyboardWin32API::IsRelease(int key) { return !IsGuard() && Down(m_Current ^ 1, key) && !Down(m_Current, key); }

int CKeyboardWin32API::GetState(int key) {
  // A pushed key is also down, so this test has to come before IsDown or 1 would never be
  // returned.
  if (IsPush(key)) return 1;
  if (IsDown(key)) return 2;
  if (IsRelease(key)) return 3;
  return 0;
}

CKeyboard::CKeyboard() : m_pImpl(new CKeyboardWin32API()) {}
CKeyboard::~CKeyboard() { Release(); }

bool CKeyboard::Initialize() {
  Release();
  m_pImpl = new CKeyboardWin32API();
  return m_pImpl != nullptr;
}

void CKeyboard::Release() {
  delete m_pImpl;
  m_pImpl = nullptr;
}

bool CKeyboard::IsEnable() { return m_pImpl && m_pImpl->IsEnable(); }
bool CKeyboard::Update() { return IsEnable() && m_pImpl->Update(); }
bool CKeyboard::IsDown(int key) { return IsEnable() && m_pImpl->IsDown(key); }
bool CKeyboard::IsPush(int key) { return IsEnable() && m_pImpl->IsPush(key); }
bool CKeyboard::IsRelease(int key) { return IsEnable() && m_pImpl->IsRelease(key); }
int CKeyboard::GetState(int key) { return IsEnable() ? m_pImpl->GetState(key) : 0; }
bool CKeyboard::IsGuard() { return IsEnable() && m_pImpl->IsGuard(); }

void CKeyboard::SetGuardTime(DWORD milliseconds) {
  if (IsEnable()) m_pImpl->SetGuardTime(milliseconds);
}

void CKeyboard::SetGuardFrame(int frames) {
  if (IsEnable()) m_pImpl->SetGuardFrame(frames);
}

}  // namespace VostGameSDK4th::Base::Input
