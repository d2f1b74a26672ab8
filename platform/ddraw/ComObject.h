// Reference counting and interface lookup shared by the DirectDraw objects.
#pragma once

#include <atomic>

#include "platform/ddraw/DDraw.h"

namespace vost::ddraw {

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == OwnIid() || iid == kIUnknown) {
      AddRef();
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_References; }
  ULONG Release() override {
    // The new count is kept in a local because the object may be gone by the return; the atomic
    // decrement lets just one thread see zero and delete.
    const ULONG left = --m_References;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  virtual const IID& OwnIid() const = 0;

 private:
  static constexpr IID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // Starts at one, the creator's own reference, so new code calls Release without an AddRef first.
  std::atomic<ULONG> m_References{1};
};

}  // namespace vost::ddraw
