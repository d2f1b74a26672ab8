/*
 * Keeps the state of the input-method contexts in one process-wide map, keyed by the number that
 * serves as the handle. Apart from creation and removal, access goes through WithContext, which
 * finds the entry and runs a small action on it under the map's lock. A composition is set and
 * updated, then either ends with a result that stays readable or is cancelled and leaves none.
 */
#include "platform/win32/imm/InputContext.h"

#include "platform/win32/imm/Imm.h"

#include <map>
#include <mutex>

namespace vost::user {
namespace {

struct Context {
  std::string composition;
  int cursor = 0;
  std::string result;
  bool composing = false;
  bool open = false;
  COMPOSITIONFORM form{};
};

// `lock` guards both the map and `next`; handles rise by 4, so the first one is 0x1C04.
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

// False means either an unknown handle or an action that answered false. The lock is held while
// `action` runs and is not recursive, so an action that called another InputContext method would
// deadlock.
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
  store.next += 4;
  store.all[store.next] = Context{};
  return reinterpret_cast<HIMC>(store.next);
}

bool InputContext::Destroy(HIMC context) {
  // Must come before the guard: the first call of Default() runs Create(), which takes the same
  // lock.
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

bool InputContext::IsComposing(HIMC context) {
  return WithContext(context, [](Context& c) { return c.composing; });
}

void InputContext::SetComposition(HIMC context, const std::string& text, int cursor) {
  WithContext(context, [&](Context& c) {
    // Only the first update of a new composition drops the previous result; later updates find
    // `composing` already set.
    if (!c.composing) c.result.clear();
    c.composition = text;
    c.cursor = cursor;
    c.composing = true;
    return true;
  });
}

bool InputContext::CancelComposition(HIMC context) {
  return WithContext(context, [](Context& c) {
    // Read before the reset below, which is done even when nothing was being composed.
    bool wasComposing = c.composing;
    c.composition.clear();
    c.cursor = 0;
    c.result.clear();  // a cancelled composition leaves no result to read
    c.composing = false;
    return wasComposing;
  });
}

bool InputContext::EndComposition(HIMC context, const std::string& result) {
  return WithContext(context, [&](Context& c) {
    // Leaves an earlier result untouched when there is no composition to end.
    if (!c.composing) return false;
    c.result = result;
    c.composition.clear();
    c.cursor = 0;
    c.composing = false;
    return true;
  });
}

// Unlike EndComposition, this needs no running composition and replaces the result in any case.
void InputContext::SetResult(HIMC context, const std::string& result) {
  WithContext(context, [&](Context& c) {
    c.result = result;
    c.composition.clear();
    c.cursor = 0;
    c.composing = false;
    return true;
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
    *cursor = c.cursor;
    // The index is compared as a whole, so GCS_COMPSTR and GCS_RESULTSTR combined match no branch
    // and give false. For GCS_CURSORPOS `text` is left as it was.
    if (index == GCS_COMPSTR) *text = c.composition;
    else if (index == GCS_RESULTSTR) *text = c.result;
    else if (index != GCS_CURSORPOS) return false;
    return true;
  });
}

}  // namespace vost::user
