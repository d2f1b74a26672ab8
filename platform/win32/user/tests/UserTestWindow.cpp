#include <gtest/gtest.h>

#include "platform/win32/user/tests/UserTestWindow.h"

namespace vost::user::test {

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Received received{window, message, wParam, lParam, {}};
  if (message == WM_NCCREATE || message == WM_CREATE) received.create = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
  Log().push_back(received);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateRecordingWindow(DWORD style, int width, int height) {
  static const ATOM atom = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Recording";
    return RegisterClassExA(&windowClass);
  }();
  (void)atom;
  return CreateWindowExA(0, "Recording", "test", style, 10, 20, width, height, nullptr, nullptr, nullptr, nullptr);
}

void Pump() { VostPumpMessages(); }

std::vector<Received> Messages(UINT message) {
  std::vector<Received> found;
  std::copy_if(Log().begin(), Log().end(), std::back_inserter(found),
               [message](const Received& r) { return r.message == message; });
  return found;
}

}  // namespace vost::user::test
