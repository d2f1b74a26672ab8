// Services the files of the user layer share among themselves.
#pragma once

#include "platform/win32/user/UserControl.h"
#include "platform/win32/user/WindowTable.h"

#include <functional>

namespace vost::user {

// Calls the window's procedure on the calling thread; 0 when the window is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a message to the window's owner: called at once when `direct` and the caller owns the
// window, otherwise posted; a posted message with `stillTrue` is dropped when that no longer
// holds as the owner would take it.
void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool direct,
             std::function<bool()> stillTrue = {});
// PostMessageA, with what the owner's thread does when it takes the message from its queue, and
// the condition without which the message is dropped then (as MessageQueue::Post).
bool PostWhenTaken(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> onTake,
                   std::function<bool()> stillTrue = {});
// The window that has the activation (null: none of ours); `direct` as for Deliver.
void Activate(HWND window, bool direct);
HWND ActiveWindow();
HWND FocusWindow();
// The window keyboard input for `topLevel` goes to: the focus window when it belongs to it.
HWND KeyboardTarget(HWND topLevel);
// Text input runs while the window with the keyboard has an input context.
void SyncTextInput();
// Destroys what a thread leaves behind when it ends, without calling its procedures.
void DestroyWindowsOfThread(DWORD thread);
void RequestPaint(const WindowPtr& window, bool erase);
// Mouse-message key flags from the input state.
WPARAM MouseKeyFlags();

// Dialogs: a change to a dialog or one of its controls repaints the dialog and, without a
// display, is recorded in the trace; other windows are left alone.
void NoteDialogChange(HWND window, VostDialogChange change, const std::string& text, long long value);
// The dialog's font (null for a window that is not a dialog).
HFONT DialogFontOf(HWND dialog);
// Controls of a dialog in creation order.
std::vector<WindowPtr> ControlsOf(HWND dialog);
bool PaintDialog(HWND dialog, std::vector<uint32_t>& pixels, int& width, int& height);

// Procedures of the system classes of dialogs and their controls.
LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vost::user
