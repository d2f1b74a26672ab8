/*
 * Keeps input-method state in one process-wide map from handle numbers to contexts, guarded by a
 * single mutex. Handles are plain counters, not pointers, so a stale or foreign one simply fails
 * its lookup. Apart from creation and destruction, access to a context goes through WithContext,
 * which holds the mutex while a small action runs. Composition text arrives by another route: it
 * travels with a posted message and is stored when the window's thread takes that message, which
 * is when Read starts to return it.
 */
#include "platform/win32/user/InputContext.h"

#include "platform/win32/user/UserInternal.h"
#include "platform/win32/user/WindowTable.h"

#include <map>
#include <mutex>
#include <utility>

namespace vost::user {
namespace {

struct Context {
  bool composing = false;
  bool open = false;
  COMPOSITIONFORM form{};
  CompositionView shown;
};

struct Contexts {
  std::mutex lock;
  std::map<uintptr_t, Context> all;
  uintptr_t next = 0x1C00;
};

// Never destroyed: windows closed while the process exits still give their contexts back.
Contexts& Store() {
  static auto* contexts = new Contexts;
  return *contexts;
}

// False means either an unknown handle or an action that answered false. The action runs under a
// non-recursive mutex, so it must not call back into this class.
template <typename Action>
bool WithContext(HIMC handle, Action action) {
  Contexts& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  auto it = store.all.find(reinterpret_cast<uintptr_t>(handle));
  if (it == store.all.end()) return false;
  return action(it->second);
}

}  // namespace

HIMC InputContext::Create() {
  Contexts& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  // The first handle is 0x1C04. Numbers are not reused after Destroy, so an old handle cannot
  // reach a newer context.
  store.next += 4;
  store.all[store.next] = Context{};
  return reinterpret_cast<HIMC>(store.next);
}

bool InputContext::Destroy(HIMC context) {
  // Default() has to run before the lock is taken: its first call goes through Create, which locks
  // the same mutex.
  if (context == Default()) return false;
  Contexts& store = Store();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.all.erase(reinterpret_cast<uintptr_t>(context)) != 0;
}

HIMC InputContext::Default() {
  static const HIMC context = Create();
  return context;
}

bool InputContext::Exists(HIMC context) {
  return WithContext(context, [](Context&) { return true; });
}

HIMC InputContext::Of(HWND window) {
  HIMC context = nullptr;
  WindowTable::Get().With(window, [&](const WindowRecord& r) { context = r.imeContext; });
  return context;
}

bool InputContext::IsComposing(HIMC context) {
  return WithContext(context, [](Context& c) { return c.composing; });
}

bool InputContext::Compose(HIMC context) {
  return WithContext(context, [](Context& c) { return std::exchange(c.composing, true); });
}

// The shown view is left in place, so the result can still be read after the composition has
// ended.
bool InputContext::EndComposition(HIMC context) {
  return WithContext(context, [](Context& c) { return std::exchange(c.composing, false); });
}

void InputContext::PostComposition(HWND window, HIMC context, LPARAM flags, const CompositionView& view) {
  // The view is captured by value because the callback may run long after this call returns. The
  // handle is looked up again then, and a context destroyed meanwhile is skipped.
  PostWhenTaken(window, WM_IME_COMPOSITION, 0, flags, [context, view] {
    WithContext(context, [&view](Context& c) {
      c.shown = view;
      return true;
    });
  });
}

bool InputContext::SetOpen(HIMC context, bool open) {
  return WithContext(context, [&](Context& c) {
    c.open = open;
    return true;
  });
}

bool InputContext::IsOpen(HIMC context) {
  return WithContext(context, [](Context& c) { return c.open; });
}

bool InputContext::SetForm(HIMC context, const COMPOSITIONFORM& form) {
  return WithContext(context, [&](Context& c) {
    c.form = form;
    return true;
  });
}

bool InputContext::GetForm(HIMC context, COMPOSITIONFORM* form) {
  return WithContext(context, [&](Context& c) {
    *form = c.form;
    return true;
  });
}

bool InputContext::Read(HIMC context, DWORD index, std::string* text, int* cursor) {
  return WithContext(context, [&](Context& c) {
    *cursor = c.shown.cursor;
    // The index is compared whole, not as bits, so a combination of flags gives false. For
    // GCS_CURSORPOS the text is left untouched.
    if (index == GCS_COMPSTR) *text = c.shown.composition;
    else if (index == GCS_RESULTSTR) *text = c.shown.result;
    else if (index != GCS_CURSORPOS) return false;
    return true;
  });
}

}  // namespace vost::user
