// Services the files of the user layer share among themselves.
#pragma once

#include "platform/win32/user/WindowTable.h"

namespace vost::user {

// Calls the window's procedure on the calling thread; 0 when the window is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a message to the window's owner: called at once when `direct` and the caller owns the
// window, otherwise posted.
void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool direct);
// The window that has the activation (null: none of ours); `direct` as for Deliver.
void Activate(HWND window, bool direct);
HWND ActiveWindow();
HWND FocusWindow();
// The window keyboard input for `topLevel` goes to: the focus window when it belongs to it.
HWND KeyboardTarget(HWND topLevel);
// Destroys what a thread leaves behind when it ends, without calling its procedures.
void DestroyWindowsOfThread(DWORD thread);
void RequestPaint(const WindowPtr& window, bool erase);
// Mouse-message key flags from the input state.
WPARAM MouseKeyFlags();

}  // namespace vost::user
