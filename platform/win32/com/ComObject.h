// The one base of the platform's COM objects: an atomic reference count, QueryInterface over
// the ids of the interfaces an object implements, and deletion when the last reference goes.
#pragma once

#include "platform/win32/WinTypes.h"

#include <atomic>
#include <tuple>

namespace vost::com {

// One interface an object implements and the id QueryInterface answers it for; an interface
// without an id is answered only as IUnknown.
template <class Interface, const IID* Id = nullptr>
struct Implements {
  using Type = Interface;
  static const IID* InterfaceId() { return Id; }
};

// A new object holds one reference, its creator's.
template <class... Interfaces>
class ComObject : public Interfaces::Type... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!((*object = Find<Interfaces>(iid)) || ...)) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_References; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_References;
    if (left == 0) delete this;
    return left;
  }
  ULONG References() const { return m_References; }

  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  // Whether the object answers `iid` now (an interface can depend on how it was created).
  virtual bool Offers(REFIID) const { return true; }

 private:
  using First = typename std::tuple_element_t<0, std::tuple<Interfaces...>>::Type;

  template <class Entry>
  void* Find(REFIID iid) {
    const IID* id = Entry::InterfaceId();
    if (!id || iid != *id || !Offers(iid)) return nullptr;
    return static_cast<typename Entry::Type*>(this);
  }

  std::atomic<ULONG> m_References{1};
};

// What a class factory answers: the new object's interface `iid`, and the creator's reference
// dropped (so a refused interface deletes the object again).
template <class Object>
HRESULT QueryNewObject(Object* created, REFIID iid, void** object) {
  const HRESULT result = created->QueryInterface(iid, object);
  created->Release();
  return result;
}

}  // namespace vost::com
