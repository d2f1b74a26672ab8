// The controls of dialogs: static text and pictures, the progress bar, the enabled state.
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserInternal.h"

#include <algorithm>
#include <utility>

namespace vost::user {

// Keeps only the handle of a static control's picture and answers with the previous one, so the
// caller stays responsible for deleting both. Picture types other than bitmaps are refused with 0.
LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == STM_GETIMAGE || message == STM_SETIMAGE) {
    if (wParam != IMAGE_BITMAP) return 0;
    HANDLE previous = nullptr;
    const bool found = WindowTable::Get().With(window, [&](WindowRecord& r) {
      previous = message == STM_SETIMAGE ? std::exchange(r.image, reinterpret_cast<HANDLE>(lParam)) : r.image;
    });
    if (found && message == STM_SETIMAGE) NoteDialogChange(window, VostDialogChange::kPicture, "", lParam);
    return reinterpret_cast<LRESULT>(previous);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The state changes inside With, and the change is noted after it returns. Setting a range or
// position answers with the previous value, not the new one.
LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  long long traced = 0;
  const bool found = WindowTable::Get().With(window, [&](WindowRecord& r) {
    switch (message) {
      case PBM_SETRANGE:
        answer = MAKELONG(static_cast<WORD>(r.rangeLow), static_cast<WORD>(r.rangeHigh));
        r.rangeLow = LOWORD(lParam);
        r.rangeHigh = HIWORD(lParam);
        // std::clamp needs its upper bound to be no less than the lower; the max ensures that for
        // a reversed range, so 10 to 5 puts the position at 10.
        r.position = std::clamp(r.position, r.rangeLow, std::max(r.rangeLow, r.rangeHigh));
        // Both ends in one number for the trace: 0 to 100 gives 100, 1 to 100 gives 65636.
        traced = r.rangeLow * 65536LL + r.rangeHigh;
        break;
      case PBM_SETPOS:
        answer = r.position;
        // Positions outside the range stop at its ends: 150 in a range of 0 to 100 is kept, and
        // traced, as 100.
        r.position = std::clamp(static_cast<int>(wParam), r.rangeLow, std::max(r.rangeLow, r.rangeHigh));
        traced = r.position;
        break;
      case PBM_GETPOS: answer = r.position; break;
      default: break;
    }
  });
  if (!found) return 0;
  if (message == PBM_SETRANGE) NoteDialogChange(window, VostDialogChange::kRange, "", traced);
  if (message == PBM_SETPOS) NoteDialogChange(window, VostDialogChange::kPosition, "", traced);
  if (message == PBM_SETRANGE || message == PBM_SETPOS || message == PBM_GETPOS) return answer;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vost::user

using namespace vost::user;

// Returns whether the window was disabled before, not whether the call succeeded; an unknown
// window gives FALSE as well. The change is noted even when the state stays the same.
BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled = false;
  if (!WindowTable::Get().With(window, [&](WindowRecord& r) {
        wasDisabled = (r.style & WS_DISABLED) != 0;
        r.style = enable ? r.style & ~WS_DISABLED : r.style | WS_DISABLED;
      }))
    return FALSE;
  NoteDialogChange(window, VostDialogChange::kEnabled, "", enable ? 1 : 0);
  return wasDisabled ? TRUE : FALSE;
}

// An unknown window counts as not enabled, which is why IsDisabledControl first checks that the
// control exists.
BOOL IsWindowEnabled(HWND window) {
  bool enabled = false;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { enabled = !(r.style & WS_DISABLED); });
  return enabled ? TRUE : FALSE;
}
