/*
 * Maps a button number to a list of device and key pairs and answers a state query by asking the
 * bound devices in turn until one says yes. Every call goes through ListOf, whose null for a
 * number outside 0..254 makes a binding a no-op and a query false. The devices are not owned, so
 * each must outlive the queries on its bindings.
 */
#include "sdk/base/input/VirtualKey.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Input {

CVirtualKey::~CVirtualKey() {
  for (auto& list : m_Bindings) list.clear();
}

std::vector<CVirtualKey::Binding>* CVirtualKey::ListOf(int button) {
  return button >= 0 && button < BUTTON_COUNT ? &m_Bindings[button] : nullptr;
}

void CVirtualKey::Bind(int button, IKeyBase* device, int key) {
  std::vector<Binding>* list = ListOf(button);
  if (!list) return;
  // Only a non-zero key holds the device's place: after key 5 a second Bind is dropped silently,
  // after key 0 it is added.
  bool taken = std::any_of(list->begin(), list->end(),
                           [device](const Binding& b) { return b.device == device && b.key != 0; });
  if (!taken) list->push_back(Binding{device, key});
}

void CVirtualKey::Unbind(int button, IKeyBase* device) {
  std::vector<Binding>* list = ListOf(button);
  if (!list) return;
  auto found = std::find_if(list->begin(), list->end(),
                            [device](const Binding& b) { return b.device == device && b.key != 0; });
  if (found != list->end()) list->erase(found);
}

bool CVirtualKey::AnyAnswers(int button, Query query) {
  std::vector<Binding>* list = ListOf(button);
  if (!list) return false;
  return std::any_of(list->begin(), list->end(),
                     [query](const Binding& b) { return b.device && (b.device->*query)(b.key); });
}

bool CVirtualKey::IsDown(int button) { return AnyAnswers(button, &IKeyBase::IsDown); }
bool CVirtualKey::IsPush(int button) { return AnyAnswers(button, &IKeyBase::IsPush); }
bool CVirtualKey::IsRelease(int button) { return AnyAnswers(button, &IKeyBase::IsRelease); }

}  // namespace VostGameSDK4th::Base::Input
