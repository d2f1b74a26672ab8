// Reference counting shared by every object of the device.
#pragma once

#include <atomic>

#include "platform/win32/WinTypes.h"

namespace vost::d3d8 {

// The count starts at one, so the creator owns the first reference and the Release that drops the
// last one deletes the object.
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_References; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because `this` may be gone before the return.
    const ULONG left = --m_References;
    if (left == 0) delete this;
    return left;
  }
  ULONG References() const { return m_References; }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> m_References{1};
};

}  // namespace vost::d3d8
